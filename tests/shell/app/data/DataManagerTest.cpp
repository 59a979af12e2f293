#include "Common.h"
#include "Globals.h"
#include "Int21h.h"
#include "app/data/DataArchive.h"
#include "app/data/DataManager.h"
#include "app/data/Database.h"
#include "app/data/SchedulerActionOutput.h"
#include "social/QuarnServices.h"
#include "support/DevServiceProcess.h"
#include "support/LoopHelpers.h"
#include "support/TestPlatform.h"
#include "support/TestZip.h"

#include "platform/display/Stage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::TestPlatform;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QJsonObject document(const QString &dataVersion, const QString &zipUrl, const QString &marker)
{
    return {{"Success", true}, {"UpdateIPAVersion", "8.0.0"}, {"UpdateDATAVersion", dataVersion},
            {"ZipUrl", zipUrl}, {"Locale", "it_IT"},          {"Data", QJsonObject{{"from", marker}}}};
}

// One installation of the application: a storage folder that successive runs
// share, the stand-in service they talk to, and the root surface whose frame
// ticks drive the download queue. Each run gets a fresh platform (the
// package of its version) and a fresh data manager.
// What one run of an installation is started with.
struct RunSetup {
    bool offline = false;
    bool debugger = false;
    QString version = QStringLiteral("8.5.1");
    QByteArray shippedApp = "shipped app";
    bool shipsDocument = true;
};

struct Installation {

    QTemporaryDir dir;
    testsupport::DevServiceProcess service;
    platform::Stage stage{QSize(100, 100)};
    std::unique_ptr<TestPlatform> platform;

    // The service reads its document at every request: serve() changes it.
    explicit Installation(QStringList serviceArgs = {})
        : service(QStringList{"--config", dir.filePath("service/config.json"), "--static",
                              dir.filePath("service/static")}
                  + serviceArgs)
    {
        QDir().mkpath(dir.filePath("service/static"));
        serve(document("SERVED", "", "service"));
        EXPECT_TRUE(service.start());
        Common::init(&stage);
        DataManager::reset();
    }
    ~Installation()
    {
        DataManager::reset();
        QuarnServices::setBaseUrl(QString());
    }

    QString storage(const QString &relative) const { return dir.filePath("storage/" + relative); }
    QString content(const QString &relative) const { return storage("storage/www/" + relative); }
    QString mainStore(const QString &name) const { return DataManager::resolveStorePathMain(name); }

    void serve(const QJsonObject &doc) { writeFile(dir.filePath("service/config.json"), Int21h::jsonEncode(doc).toUtf8()); }
    // Puts an archive on the service; gives its address.
    QString serveZip(const QString &name, const QList<QPair<QString, QByteArray>> &files)
    {
        EXPECT_TRUE(testsupport::writeZip(dir.filePath("service/static/" + name), files));
        return service.baseUrl() + name;
    }
    int requestsFor(const QString &path)
    {
        int n = 0;
        for (const QJsonObject &r : service.requests())
            n += r["path"] == path;
        return n;
    }

    // Starts a run: the package of `run.version` and a fresh data manager's init().
    DataManager &start(const RunSetup &run = {})
    {
        DataManager::reset();
        platform.reset();
        TestPlatform::Setup setup;
        setup.descriptor = TestPlatform::descriptorXml("portrait", "high", run.version);
        setup.settingsIni = "base-url=" + service.baseUrl() + "\n";
        setup.offline = run.offline;
        setup.debugger = run.debugger;
        setup.storageDirectory = dir.filePath("storage");
        platform = std::make_unique<TestPlatform>(setup);
        QuarnServices::setBaseUrl(Globals::BASE_URL());
        const QString app = platform->path("app/storage/");
        writeFile(app + "www/index.html", "shipped index");
        writeFile(app + "www/js/app.js", run.shippedApp);
        writeFile(app + "www/vers." + run.version + ".txt", "");
        if (run.shipsDocument)
            writeFile(app + "config.json", Int21h::jsonEncode(document("SHIPPED", "", "shipped")).toUtf8());
        EXPECT_TRUE(QFile::copy(BRENTOLA_BINARY_DIR "/package/storage/db.sqlite", app + "db.sqlite"));
        DataManager &dm = DataManager::that();
        dm.init();
        return dm;
    }
    bool waitReady() { return testsupport::waitUntil([] { return DataManager::that().ready(); }, 20000); }

    // What the main container does before the first panel.
    void adoptPending()
    {
        const auto stored = DataManager::that().dataArchive();
        if (stored->updateToLastVersion())
            DataManager::that().setDataArchive(stored);
    }
};

} // namespace

TEST(DataManagerTest, FirstStartCopiesContentFetchesAndUnpacksTheArchiveBeforeReady)
{
    Installation installation;
    const QString zip = installation.serveZip("content-1.zip", {{"index.html", "downloaded index"}, {"img/a.txt", "a"}});
    installation.serve(document("SERVED", zip, "service"));

    DataManager &dm = installation.start();
    EXPECT_FALSE(dm.ready());
    EXPECT_EQ(dm.readyTokens(), (QStringList{"folders", "globals"}));
    // The package's document became the first stored copy.
    EXPECT_EQ(dm.dataArchive()->UpdateDATAVersion(), "SHIPPED");
    ASSERT_TRUE(installation.waitReady());

    EXPECT_EQ(dm.readyTokens(), (QStringList{"folders", "globals", "config"}));
    EXPECT_EQ(readAll(installation.content("js/app.js")), "shipped app");
    EXPECT_TRUE(QFileInfo::exists(installation.content("vers.8.5.1.txt")));
    EXPECT_EQ(readAll(installation.content("index.html")), "downloaded index");
    EXPECT_EQ(readAll(installation.content("img/a.txt")), "a");
    EXPECT_EQ(installation.requestsFor("xml/config.aspx"), 1);
    EXPECT_EQ(installation.requestsFor("content-1.zip"), 1);
    // The archive stays in the cache under a GUID name.
    const QStringList cached = QDir(installation.platform->platform().folders().cacheDirectory()).entryList({"*.zip"});
    ASSERT_EQ(cached.size(), 1);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}\\.zip$").match(cached.first()).hasMatch()) << cached.first().toStdString();

    // The fetched document is pending; the stored one is unchanged until adopted.
    ASSERT_NE(dm.dataArchive()->lastVersion(), nullptr);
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
        RunSetup second;
        QByteArray appAfter;
    } cases[] = {
        {"same version", {.shippedApp = "shipped app 2"}, "edited"},
        {"development runtime", {.debugger = true, .shippedApp = "shipped app 2"}, "shipped app 2"},
        {"new version", {.version = "8.6.0", .shippedApp = "shipped app 2"}, "shipped app 2"},
    };
    for (const Case &c : cases) {
        Installation installation;
        const QString zip = installation.serveZip("content-1.zip", {{"extra/only-stored.txt", "x"}});
        installation.serve(document("SERVED", zip, "service"));
        installation.start();
        ASSERT_TRUE(installation.waitReady()) << c.name;
        installation.adoptPending();
        writeFile(installation.content("js/app.js"), "edited");

        installation.start(c.second);
        ASSERT_TRUE(installation.waitReady()) << c.name;
        EXPECT_EQ(readAll(installation.content("js/app.js")), c.appAfter) << c.name;
        // Files the package does not hold stay; the same archive is not fetched again.
        EXPECT_EQ(readAll(installation.content("extra/only-stored.txt")), "x") << c.name;
        EXPECT_EQ(installation.requestsFor("content-1.zip"), 1) << c.name;
        EXPECT_EQ(installation.requestsFor("xml/config.aspx"), 2) << c.name;
    }
}

TEST(DataManagerTest, ANewArchiveAddressOfTheSameVersionIsUnpackedButNotStored)
{
    Installation installation;
    const QString first = installation.serveZip("content-1.zip", {{"index.html", "first"}});
    installation.serve(document("SERVED", first, "service"));
    installation.start();
    ASSERT_TRUE(installation.waitReady());
    installation.adoptPending();
    EXPECT_EQ(DataArchive::load(installation.mainStore("config.json"))->ZipUrl(), first);

    const QString second = installation.serveZip("content-2.zip", {{"index.html", "second"}});
    installation.serve(document("SERVED", second, "service"));
    DataManager &dm = installation.start();
    ASSERT_TRUE(installation.waitReady());
    EXPECT_EQ(readAll(installation.content("index.html")), "second");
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
    EXPECT_TRUE(dm.ready());
    EXPECT_EQ(dm.dataArchive()->UpdateDATAVersion(), "SERVED");
    testsupport::spinFor(100);
    EXPECT_EQ(installation.requestsFor("xml/config.aspx"), fetches);
}

TEST(DataManagerTest, AFirstStartWithoutNetworkOpensWithTheShippedDocument)
{
    Installation installation;
    DataManager &dm = installation.start({.offline = true});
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
        const QString zip = c.files.isEmpty() ? installation.service.baseUrl() + "none.zip"
                                              : installation.serveZip("bad.zip", c.files);
        installation.serve(document("SERVED", zip, "service"));
        DataManager &dm = installation.start();
        ASSERT_TRUE(installation.waitReady()) << c.name;
        EXPECT_EQ(readAll(installation.content("index.html")), "shipped index") << c.name;
        EXPECT_EQ(dm.fetchedArchive()->ZipUrl(), "") << c.name;
        // The pending document (the same archive) carries no address: the next start tries again.
        EXPECT_EQ(dm.dataArchive()->lastVersion()->ZipUrl(), "") << c.name;
        QDirIterator it(installation.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            EXPECT_NE(readAll(it.next()), "escaped") << c.name << " " << it.filePath().toStdString();
        EXPECT_FALSE(QFileInfo::exists("/tmp/outside-brentola.txt"));
    }
}

TEST(DataManagerTest, StorePathsAndTextFiles)
{
    TestPlatform platform;
    DataManager::reset();
    const QString digest = Int21h::MD5("it.example.test");
    const QString storage = platform.platform().folders().storageDirectory();
    EXPECT_FALSE(QFileInfo::exists(storage + "/" + digest));
    EXPECT_EQ(DataManager::resolveStorePath("storage/www/x"), storage + "/storage/www/x");
    EXPECT_EQ(DataManager::resolveStorePathMain("config.json"), storage + "/" + digest + "/_/config.json");
    EXPECT_TRUE(QFileInfo(storage + "/" + digest + "/_").isDir());
    EXPECT_EQ(DataManager::resolveStorePathSlave("f.bin"), storage + "/" + digest + "/f.bin");

    const QString file = DataManager::resolveStorePathMain("t");
    EXPECT_TRUE(DataManager::readTextFile(file, false).isNull());
    for (bool scrambled : {false, true}) {
        ASSERT_TRUE(DataManager::writeTextFile(file, "città {\"a\": 1}", scrambled));
        EXPECT_EQ(DataManager::readTextFile(file, scrambled), "città {\"a\": 1}");
    }
    EXPECT_NE(readAll(file), QString("città {\"a\": 1}").toUtf8()); // scrambled on disk
    QByteArray tampered = readAll(file);
    tampered[6] = tampered[6] == 'A' ? 'B' : 'A';
    writeFile(file, tampered);
    EXPECT_TRUE(DataManager::readTextFile(file, true).isNull());
    EXPECT_FALSE(DataManager::writeTextFile(storage + "/no/such/folder/f", "x", false));

    // The stored archive: written whole, null removes the file.
    auto archive = DataArchive::fromJson(R"({"UpdateIPAVersion": "1", "Extra": [1]})");
    DataManager::that().setDataArchive(archive);
    EXPECT_EQ(DataArchive::load(DataManager::resolveStorePathMain("config.json"))->document(), archive->document());
    DataManager::that().setDataArchive(nullptr);
    EXPECT_FALSE(QFileInfo::exists(DataManager::resolveStorePathMain("config.json")));
    DataManager::reset();
}
