/*
 * Runs the start of DataManager against a local service process and checks what ends up in the
 * content folder, the store, the cache and the log. A test usually serves an archive and a
 * document naming it, starts the installation and waits until it is ready. A fetched document is
 * only pending at that point, so tests that start a second time first call adoptPending() to make
 * it the stored one. Request counts add up over the runs of one installation, which is how the
 * tests show that something was, or was not, fetched again.
 */
#include "Globals.h"
#include "Int21h.h"
#include "app/data/DataArchive.h"
#include "app/data/DataManager.h"
#include "app/data/Database.h"
#include "app/data/SchedulerActionOutput.h"
#include "social/QuarnServices.h"
#include "support/LogCapture.h"
#include "support/LoopHelpers.h"
#include "support/TestInstallation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

using testsupport::configDocument;
using testsupport::readAll;
using testsupport::RunSetup;
using testsupport::TestPlatform;

namespace {
using Installation = testsupport::TestInstallation;

// ASSERT_TRUE returns from this helper only. A failed write marks the test as failed, but the
// calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(testsupport::writeFile(path, bytes));
}
} // namespace

TEST(DataManagerTest, FirstStartCopiesContentFetchesAndUnpacksTheArchiveBeforeReady)
{
    Installation installation;
    const QString zip = installation.serveZip("content-1.zip", {{"index.html", "downloaded index"}, {"img/a.txt", "a"}});
    installation.serve(configDocument("SERVED", zip, "service"));

    testsupport::LogCapture log;
    DataManager &dm = installation.start();
    // start() returns before the configuration has arrived, so the "config" token is still
    // missing; the wait below lets the event loop run until it is there.
    EXPECT_FALSE(dm.ready());
    EXPECT_EQ(dm.readyTokens(), (QStringList{"folders", "globals"}));
    // The package's document became the first stored copy.
    EXPECT_EQ(dm.dataArchive()->UpdateDATAVersion(), "SHIPPED");
    ASSERT_TRUE(installation.waitReady());

    EXPECT_EQ(dm.readyTokens(), (QStringList{"folders", "globals", "config"}));
    // The archive has no js/app.js, so this file can only come from the package. index.html is in
    // both, and the archive's copy must win because it is unpacked over the copied content.
    EXPECT_EQ(readAll(installation.content("js/app.js")), "shipped app");
    EXPECT_TRUE(QFileInfo::exists(installation.content("vers.8.5.1.txt")));
    EXPECT_EQ(readAll(installation.content("index.html")), "downloaded index");
    EXPECT_EQ(readAll(installation.content("img/a.txt")), "a");
    EXPECT_EQ(installation.requestsFor("xml/config.aspx"), 1);
    EXPECT_EQ(installation.requestsFor("content-1.zip"), 1);
    // The archive was downloaded into the cache under a GUID name, and is
    // gone once unpacked.
    const QString cache = installation.platform().platform().folders().cacheDirectory();
    // The folder paths are escaped because they may hold characters with a meaning in a pattern.
    // content("") ends with a slash that the log line lacks, hence chopped(1).
    const QRegularExpression unpacking("^content archive unpacking: " + QRegularExpression::escape(cache)
                                       + "/([0-9A-F]{32})\\.zip into " + QRegularExpression::escape(installation.content("").chopped(1)) + "$");
    EXPECT_GE(log.lines.indexOf(unpacking), 0) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(QDir(cache).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The fetched document is pending; the stored one is unchanged until adopted.
    ASSERT_NE(dm.dataArchive()->lastVersion(), nullptr);
    // lastVersion() is the pending document, while the file on disk still holds the shipped one;
    // both are read to show that fetching alone does not overwrite the store.
    EXPECT_EQ(dm.dataArchive()->lastVersion()->ZipUrl(), zip);
    EXPECT_EQ(DataArchive::load(installation.mainStore("config.json"))->UpdateDATAVersion(), "SHIPPED");

    // The database is open, and then the outgoing queue starts.
    EXPECT_TRUE(testsupport::waitUntil([&] { return dm.db().ready() && SchedulerActionOutput::that().started(); }));
    EXPECT_TRUE(QFileInfo::exists(installation.mainStore("db.sqlite")));
}

TEST(DataManagerTest, ContentIsCopiedAgainOnlyForANewVersionOrOnTheDevelopmentRuntime)
{
    struct Case {
        const char *name;
        // Members left out keep their defaults, so each case changes only what it names, besides
        // the new app text.
        RunSetup second;
        // "edited" means that nothing was copied; "shipped app 2" means that the second run copied
        // the package again. The text differs from the first run's, so an old copy cannot pass for
        // a new one.
        QByteArray appAfter;
    } cases[] = {
        {"same version", {.shippedApp = "shipped app 2"}, "edited"},
        {"development runtime", {.debugger = true, .shippedApp = "shipped app 2"}, "shipped app 2"},
        {"new version", {.version = "8.6.0", .shippedApp = "shipped app 2"}, "shipped app 2"},
    };
    for (const Case &c : cases) {
        Installation installation;
        const QString zip = installation.serveZip("content-1.zip", {{"extra/only-stored.txt", "x"}});
        installation.serve(configDocument("SERVED", zip, "service"));
        installation.start();
        ASSERT_TRUE(installation.waitReady()) << c.name;
        // Without adoption the second run would start from the shipped document, which does not
        // name this archive, and the single download expected below would not hold.
        installation.adoptPending();
        writeFile(installation.content("js/app.js"), "edited");

        installation.start(c.second);
        ASSERT_TRUE(installation.waitReady()) << c.name;
        EXPECT_EQ(readAll(installation.content("js/app.js")), c.appAfter) << c.name;
        // Files the package does not hold stay; the same archive is not fetched again.
        EXPECT_EQ(readAll(installation.content("extra/only-stored.txt")), "x") << c.name;
        EXPECT_EQ(installation.requestsFor("content-1.zip"), 1) << c.name;
        // The document is fetched at both starts, even when its archive is not.
        EXPECT_EQ(installation.requestsFor("xml/config.aspx"), 2) << c.name;
    }
}

TEST(DataManagerTest, ANewArchiveAddressOfTheSameVersionIsUnpackedButNotStored)
{
    Installation installation;
    const QString first = installation.serveZip("content-1.zip", {{"index.html", "first"}});
    installation.serve(configDocument("SERVED", first, "service"));
    installation.start();
    ASSERT_TRUE(installation.waitReady());
    installation.adoptPending();
    EXPECT_EQ(DataArchive::load(installation.mainStore("config.json"))->ZipUrl(), first);

    const QString second = installation.serveZip("content-2.zip", {{"index.html", "second"}});
    // Only the address differs; the version is "SERVED" again.
    installation.serve(configDocument("SERVED", second, "service"));
    DataManager &dm = installation.start();
    ASSERT_TRUE(installation.waitReady());
    EXPECT_EQ(readAll(installation.content("index.html")), "second");
    // An equal version leaves nothing pending, yet fetchedArchive() still tells which archive this
    // run used. The two must not be taken for each other.
    EXPECT_EQ(dm.dataArchive()->lastVersion(), nullptr);
    EXPECT_EQ(dm.fetchedArchive()->ZipUrl(), second);
    // The stored document keeps the old address, so the next start fetches it again.
    EXPECT_EQ(DataArchive::load(installation.mainStore("config.json"))->ZipUrl(), first);
}

TEST(DataManagerTest, WithoutNetworkAStoredCopyMakesItReadyInTheSameInit)
{
    Installation installation;
    installation.start();
    ASSERT_TRUE(installation.waitReady());
    installation.adoptPending();
    const int fetches = installation.requestsFor("xml/config.aspx");

    DataManager &dm = installation.start({.offline = true});
    // No wait comes between start() and this check: the stored copy alone must complete readiness
    // within the call.
    EXPECT_TRUE(dm.ready());
    EXPECT_EQ(dm.dataArchive()->UpdateDATAVersion(), "SERVED");
    // Gives a fetch that was wrongly scheduled time to reach the service before the requests are
    // counted.
    testsupport::spinFor(100);
    EXPECT_EQ(installation.requestsFor("xml/config.aspx"), fetches);
}

TEST(DataManagerTest, AStartRemovesTheTemporaryFilesOfCutOffSaves)
{
    Installation installation;
    installation.start({.offline = true});
    // Any file of the store, beside the two it always has: the update record.
    const QStringList stale = {"meSessionInfo.a1B2c3", "meSessionInfo.XyZwVu", "config.json.Q9w8E7",
                               "config.json.part",     "contentUpdate.json.Zx81Qa", "contentUpdate.json.part"};
    // Near misses that must survive: a suffix of five or seven characters, one with a hyphen, a
    // name with a letter in front, and a file that is not one of the store's. The store files
    // themselves stay too.
    const QStringList kept = {"meSessionInfo", "config.json", "contentUpdate.json", "notes.a1B2c3",
                              "meSessionInfo.a1B2c", "meSessionInfo.a1B2c3d", "meSessionInfo.a1-2c3",
                              "xmeSessionInfo.a1B2c3", "db.sqlite"};
    for (const QString &name : stale + kept) {
        // Files the first start created, such as config.json, keep their real content; overwriting
        // them with "left" would make the next start read a broken store.
        if (!QFileInfo::exists(installation.mainStore(name)))
            writeFile(installation.mainStore(name), "left");
    }

    installation.start({.offline = true});
    for (const QString &name : stale)
        EXPECT_FALSE(QFileInfo::exists(installation.mainStore(name))) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFileInfo::exists(installation.mainStore(name))) << name.toStdString();

    // The update record's first save was cut off: there is no record yet.
    ASSERT_TRUE(QFile::remove(installation.mainStore("contentUpdate.json")));
    writeFile(installation.mainStore("contentUpdate.json.Pq3Rs4"), "left");
    // Here the temporary file has no finished file beside it, so a cleanup that only looked next
    // to existing files would miss it.
    installation.start({.offline = true});
    EXPECT_FALSE(QFileInfo::exists(installation.mainStore("contentUpdate.json.Pq3Rs4")));
}

TEST(DataManagerTest, AFirstStartWithoutNetworkOpensWithTheShippedDocument)
{
    Installation installation;
    DataManager &dm = installation.start({.offline = true});
    // The package's document counts as a stored copy, so even a first start is ready at once when
    // offline.
    EXPECT_TRUE(dm.ready());
    EXPECT_EQ(dm.dataArchive()->Data(), QJsonObject({{"from", "shipped"}}));
    EXPECT_EQ(readAll(installation.content("index.html")), "shipped index");
    EXPECT_TRUE(QFileInfo::exists(installation.mainStore("config.json")));
    EXPECT_EQ(installation.requestsFor("xml/config.aspx"), 0);
}

TEST(DataManagerTest, FetchAttemptsAreLimitedOnlyWhenAStoredCopyExists)
{
    // The service fails its first four answers.
    for (bool shipsDocument : {true, false}) {
        // With a shipped document the service is asked 3 times, all in vain, and the start goes on
        // with what it has. Without one the four failures are followed by a fifth request that
        // succeeds.
        Installation installation({"--fail", "4"});
        DataManager &dm = installation.start({.shipsDocument = shipsDocument});
        ASSERT_TRUE(installation.waitReady()) << shipsDocument;
        if (shipsDocument) {
            EXPECT_EQ(installation.requestsFor("xml/config.aspx"), 3);
            EXPECT_EQ(dm.fetchedArchive(), nullptr);
            EXPECT_EQ(dm.dataArchive()->lastVersion(), nullptr);
        } else {
            // No copy at all: tried until it succeeds; an archive without a
            // document is older than anything fetched.
            EXPECT_EQ(installation.requestsFor("xml/config.aspx"), 5);
            // Stops here if nothing is pending. The current archive still has no document, and its
            // full version is just "/".
            ASSERT_NE(dm.dataArchive()->lastVersion(), nullptr);
            EXPECT_EQ(dm.dataArchive()->UpdateFullVersion(), "/");
        }
    }
}

TEST(DataManagerTest, AFailedDownloadOrUnpackingKeepsTheContentAndClearsTheAddress)
{
    struct Case {
        const char *name;
        QList<QPair<QString, QByteArray>> files; // empty: no archive at the address
    } cases[] = {
        {"missing archive", {}},
        {"entry outside the folder", {{"index.html", "hostile"}, {"../../outside.txt", "escaped"}}},
        {"absolute entry", {{"index.html", "hostile"}, {"/tmp/outside-brentola.txt", "escaped"}}},
    };
    for (const Case &c : cases) {
        Installation installation;
        // none.zip is never written to the service's folder, so the download itself fails; the
        // other two cases download well and fail while unpacking.
        const QString zip = c.files.isEmpty() ? installation.service().baseUrl() + "none.zip"
                                              : installation.serveZip("bad.zip", c.files);
        installation.serve(configDocument("SERVED", zip, "service"));
        DataManager &dm = installation.start();
        ASSERT_TRUE(installation.waitReady()) << c.name;
        // In the bad archives index.html comes before the refused entry, so this also shows that
        // entries ahead of it do not reach the content.
        EXPECT_EQ(readAll(installation.content("index.html")), "shipped index") << c.name;
        EXPECT_EQ(dm.fetchedArchive()->ZipUrl(), "") << c.name;
        // The pending document (the same archive) carries no address: the next start tries again.
        EXPECT_EQ(dm.dataArchive()->lastVersion()->ZipUrl(), "") << c.name;
        // The relative entry climbs two folders above the content, which is still inside the
        // installation, so the whole installation is searched for its text. The absolute path lies
        // elsewhere and is checked on its own.
        QDirIterator it(installation.path(""), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            EXPECT_NE(readAll(it.next()), "escaped") << c.name << " " << it.filePath().toStdString();
        EXPECT_FALSE(QFileInfo::exists("/tmp/outside-brentola.txt"));
        // Nothing of a refused or failed download stays in the cache.
        EXPECT_TRUE(QDir(installation.platform().platform().folders().cacheDirectory()).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << c.name;
    }
}

TEST(DataManagerTest, AnUnreadableDescriptorGivesTheFixedStoreFolderNotTheStorageFolderItself)
{
    // The first text opens an element and never closes it; the null string means that there is no
    // descriptor at all.
    for (const QString &descriptor : {QString("<application xmlns=\"urn:brentola:application:1\">"), QString()}) {
        SCOPED_TRACE(descriptor.isNull() ? "no descriptor" : "broken descriptor");
        TestPlatform::Setup setup;
        setup.descriptor = descriptor;
        TestPlatform platform(setup);
        // DataManager keeps state between tests, so it is reset before the paths are resolved and
        // again afterwards, or the next test would inherit this platform's folder.
        DataManager::reset();
        const QString main = platform.platform().folders().storageDirectory() + "/" + DataManager::FALLBACK_STORE_FOLDER;
        // Main files go into the "_" subfolder, the others directly into the store folder.
        EXPECT_EQ(DataManager::resolveStorePathMain(Globals::DB_NAME), main + "/_/" + Globals::DB_NAME);
        EXPECT_EQ(DataManager::resolveStorePathSlave("f.bin"), main + "/f.bin");
        DataManager::reset();
    }
}

TEST(DataManagerTest, StorePathsAndTextFiles)
{
    TestPlatform platform;
    DataManager::reset();
    const QString digest = Int21h::MD5("it.example.test");
    const QString storage = platform.platform().folders().storageDirectory();
    // Nothing has asked for a store path yet, so the folder is absent; after
    // resolveStorePathMain() has answered, it exists with its "_" subfolder.
    EXPECT_FALSE(QFileInfo::exists(storage + "/" + digest));
    EXPECT_EQ(DataManager::resolveStorePath("storage/www/x"), storage + "/storage/www/x");
    EXPECT_EQ(DataManager::resolveStorePathMain("config.json"), storage + "/" + digest + "/_/config.json");
    EXPECT_TRUE(QFileInfo(storage + "/" + digest + "/_").isDir());
    EXPECT_EQ(DataManager::resolveStorePathSlave("f.bin"), storage + "/" + digest + "/f.bin");

    const QString file = DataManager::resolveStorePathMain("t");
    // A missing file reads as a null string, which callers can tell from an empty one.
    EXPECT_TRUE(DataManager::readTextFile(file, false).isNull());
    // The scrambled form must come last: the checks after the loop read and alter the file that
    // this round leaves on disk.
    for (bool scrambled : {false, true}) {
        ASSERT_TRUE(DataManager::writeTextFile(file, "città {\"a\": 1}", scrambled));
        EXPECT_EQ(DataManager::readTextFile(file, scrambled), "città {\"a\": 1}");
    }
    EXPECT_NE(readAll(file), QString("città {\"a\": 1}").toUtf8()); // scrambled on disk
    QByteArray tampered = readAll(file);
    // Picks a character that surely differs from the present one: "A" becomes "B", anything else
    // becomes "A". Writing a constant could leave the file unchanged.
    tampered[6] = tampered[6] == 'A' ? 'B' : 'A';
    writeFile(file, tampered);
    // A single altered character makes the whole text unreadable: the result is null, not a partly
    // wrong text.
    EXPECT_TRUE(DataManager::readTextFile(file, true).isNull());
    // The parent folders do not exist and are not created for the caller; the write reports
    // failure.
    EXPECT_FALSE(DataManager::writeTextFile(storage + "/no/such/folder/f", "x", false));

    // The stored archive: written whole, null removes the file.
    auto archive = DataArchive::fromJson(R"({"UpdateIPAVersion": "1", "Extra": [1]})");
    DataManager::that().setDataArchive(archive);
    EXPECT_EQ(DataArchive::load(DataManager::resolveStorePathMain("config.json"))->document(), archive->document());
    DataManager::that().setDataArchive(nullptr);
    EXPECT_FALSE(QFileInfo::exists(DataManager::resolveStorePathMain("config.json")));
    DataManager::reset();
}

TEST(DataManagerTest, AnArchiveWhoseSha256DiffersFromTheDocumentsIsRefusedAndDeleted)
{
    struct Case {
        const char *name;
        bool rightDigest;
        QByteArray indexAfter;
    };
    for (const Case &c : {Case{"right digest", true, "downloaded"}, Case{"wrong digest", false, "shipped index"}}) {
        Installation installation;
        const QString zip = installation.serveZip("content-1.zip", {{"index.html", "downloaded"}});
        const QByteArray digest =
            QCryptographicHash::hash(readAll(installation.path("service/static/content-1.zip")), QCryptographicHash::Sha256);
        QJsonObject doc = configDocument("SERVED", zip, "service");
        // The wrong digest also has 32 bytes, so it is refused for its value and not for its
        // length. Upper case is used because toHex() gives lower case: the right digest must be
        // accepted in either.
        doc["ZipSHA256"] = QString::fromLatin1((c.rightDigest ? digest : QByteArray(32, 'x')).toHex().toUpper());
        installation.serve(doc);
        testsupport::LogCapture log;
        DataManager &dm = installation.start();
        ASSERT_TRUE(installation.waitReady()) << c.name;
        EXPECT_EQ(readAll(installation.content("index.html")), c.indexAfter) << c.name;
        const QStringList cached = QDir(installation.platform().platform().folders().cacheDirectory()).entryList({"*.zip"});
        // Unpacked or refused, the archive leaves the cache.
        EXPECT_TRUE(cached.isEmpty()) << c.name;
        EXPECT_EQ(log.lines.filter("content archive refused").size(), c.rightDigest ? 0 : 1) << c.name;
        // A refused archive is not remembered, so the next start tries again.
        EXPECT_EQ(dm.fetchedArchive()->ZipUrl().isEmpty(), !c.rightDigest) << c.name;
    }
}

namespace {
// Bytes that do not compress, so an archive holding them is about as long.
QByteArray noise(int size)
{
    // The seed is constant, so noise(20000) can be called again later to get the expected content
    // of the file.
    QRandomGenerator random(42);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// Picks from the service's stored rows those whose column 4 is the path and returns their column
// 5, the HTTP status, in the order of the rows.
QStringList statusesOf(const testsupport::DevServiceProcess &service, const QString &path)
{
    QStringList statuses;
    for (const QStringList &row : service.storedRows())
        if (row[4] == path)
            statuses << row[5];
    return statuses;
}

QStringList partialFiles(Installation &installation)
{
    // The pattern matches both the partial archive and the .part.json record beside it.
    return QDir(installation.platform().platform().folders().cacheDirectory()).entryList({"*.part*"});
}
} // namespace

TEST(DataManagerTest, AnArchiveDownloadCutHalfwayAsksOnlyForTheRestOnItsRetry)
{
    // The service cuts the transfer after 10,000 bytes. The 20,000 bytes of noise keep the archive
    // longer than that, so the cut falls inside it.
    Installation installation({"--cut-archive", "10000"});
    const QString zip = installation.serveZip("content-1.zip", {{"index.html", "downloaded"}, {"noise.bin", noise(20000)}});
    installation.serve(configDocument("SERVED", zip, "service"));
    testsupport::LogCapture log;
    installation.start();
    ASSERT_TRUE(installation.waitReady());
    // The log tells the archive's size and what the retry moved.
    const qint64 size = readAll(installation.path("service/static/content-1.zip")).size();
    EXPECT_EQ(log.lines.filter(QStringLiteral("content archive size: %1 bytes").arg(size)).size(), 1)
        << log.lines.join('\n').toStdString();
    const QStringList downloaded = log.lines.filter("content archive downloaded: ");
    ASSERT_EQ(downloaded.size(), 1);
    EXPECT_TRUE(downloaded[0].contains(
        QRegularExpression(QStringLiteral("^content archive downloaded: %1 bytes in \\d+\\.\\d s, %2 of them after resuming at %3$")
                               .arg(size)
                               .arg(size - 10000)
                               .arg(10000))))
        << downloaded[0].toStdString();

    EXPECT_EQ(readAll(installation.content("index.html")), "downloaded");
    EXPECT_EQ(readAll(installation.content("noise.bin")), noise(20000));
    const QList<QJsonObject> requests = installation.service().requestsTo("content-1.zip");
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(requests[0]["headers"].toObject().contains("Range"));
    const QJsonObject retry = requests[1]["headers"].toObject();
    EXPECT_EQ(retry["Range"], "bytes=10000-");
    // A leading quote means a strong entity tag, not a weak one or a date. If-Range makes the
    // server send the rest only if the archive is still the same, and all of it otherwise.
    EXPECT_TRUE(retry["If-Range"].toString().startsWith('"')) << retry["If-Range"].toString().toStdString();
    // The first answer counts as 200 although its body was cut; the second is a partial answer.
    EXPECT_EQ(statusesOf(installation.service(), "content-1.zip"), (QStringList{"200", "206"}));
    EXPECT_TRUE(partialFiles(installation).isEmpty()) << partialFiles(installation).join(' ').toStdString();
}

TEST(DataManagerTest, APartialArchiveOfAnEarlierRunIsResumedUnlessTheArchiveChanged)
{
    struct Case {
        const char *name;
        bool sameArchive;
        QString status;
    };
    for (const Case &c : {Case{"same archive", true, "206"}, Case{"changed archive", false, "200"}}) {
        Installation installation;
        const QString zip = installation.serveZip("content-1.zip", {{"index.html", "downloaded"}, {"noise.bin", noise(20000)}});
        installation.serve(configDocument("SERVED", zip, "service"));
        const QByteArray bytes = readAll(installation.path("service/static/content-1.zip"));
        // Must equal the tag the service gives this archive, or the "same archive" case would be
        // answered with 200.
        const QByteArray etag = '"' + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() + '"';

        // What an earlier run left in the cache when its transfer was cut.
        installation.newPlatform();
        // The partial file is named after the MD5 of the archive's address, so a later run can
        // find it knowing only the address.
        const QString partial =
            installation.platform().platform().folders().cacheDirectory() + "/" + Int21h::MD5(zip) + ".zip.part";
        // For the changed archive the partial holds other bytes. If the download were appended to
        // them, the archive would be broken and noise.bin would not match.
        writeFile(partial, c.sameArchive ? bytes.left(8000) : QByteArray(8000, 'x'));
        // One of an address no longer named goes.
        const QString other = QFileInfo(partial).dir().filePath(Int21h::MD5("http://127.0.0.1:1/old.zip") + ".zip.part");
        writeFile(other, "old");
        writeFile(other + ".json", "{}");
        // The record kept with the partial: the validators and the full length the earlier answer
        // gave. Last-Modified is empty, so the entity tag alone decides whether the archive is the
        // same.
        writeFile(partial + ".json",
                  Int21h::jsonEncode(QJsonObject{{"ETag", QString::fromLatin1(c.sameArchive ? etag : "\"old\"")},
                                                 {"Last-Modified", ""},
                                                 {"Length", double(c.sameArchive ? bytes.size() : 30000)}})
                      .toUtf8());
        // init() is called directly, on the platform created above, because the planted files lie
        // in that platform's cache folder.
        DataManager::that().init();
        ASSERT_TRUE(installation.waitReady()) << c.name;

        EXPECT_EQ(readAll(installation.content("noise.bin")), noise(20000)) << c.name;
        const QList<QJsonObject> requests = installation.service().requestsTo("content-1.zip");
        ASSERT_EQ(requests.size(), 1) << c.name;
        // Both cases ask for the rest from byte 8000; the server decides. A 206 continues the
        // partial, a 200 replaces it with the whole archive.
        EXPECT_EQ(requests[0]["headers"].toObject()["Range"], "bytes=8000-") << c.name;
        EXPECT_EQ(statusesOf(installation.service(), "content-1.zip"), QStringList{c.status}) << c.name;
        // Covers the planted files of the other address too, with their records: they must go
        // although nothing resumed them.
        EXPECT_TRUE(partialFiles(installation).isEmpty()) << c.name;
    }
}

TEST(DataManagerTest, AServiceAddressWithAPasswordOrAQueryIsLoggedWithoutThem)
{
    Installation installation;
    const QString zip = installation.serveZip("content-1.zip", {{"index.html", "downloaded"}});
    // The query belongs to the archive's address and the password below to the service's, so both
    // kinds of address are exercised in one run.
    installation.serve(configDocument("SERVED", zip + "?token=secret", "service"));
    const QUrl plain(installation.service().baseUrl());
    QUrl withPassword = plain;
    withPassword.setUserInfo("user:secret");
    testsupport::LogCapture log;
    installation.start({.settings = "base-url=" + withPassword.toString() + "\n"});
    ASSERT_TRUE(installation.waitReady());
    EXPECT_EQ(readAll(installation.content("index.html")), "downloaded");
    // The space after config.aspx is part of the match: it shows that the logged address ends
    // there, with nothing appended.
    EXPECT_EQ(log.lines.filter("configuration fetch sent: " + plain.toString() + "xml/config.aspx ").size(), 1)
        << log.lines.join('\n').toStdString();
    EXPECT_EQ(log.lines.filter("content archive download started: " + zip).size(), 1);
    // Both the token and the password are the word "secret", so one search through the captured
    // lines covers them, including lines the checks above do not name.
    for (const QString &line : log.lines)
        EXPECT_FALSE(line.contains("secret")) << line.toStdString();
}
