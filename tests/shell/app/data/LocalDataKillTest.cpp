#include "app/data/ContentRollback.h"
#include "app/data/DataManager.h"
#include "app/data/MeSessionInfo.h"
#include "social/data/QuarnSocialUser.h"
#include "support/LoopHelpers.h"
#include "support/TestInstallation.h"
#include "support/TestZip.h"

#include <QDir>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

// The process is killed (SIGKILL) in the middle of local-data work and the
// next run finds the old state or the new one, never a mix or nothing.

namespace {

const QString kHelper = QStringLiteral(BRENTOLA_BINARY_DIR "/tests/brentola_localdata_helper");
constexpr int kFiles = 2000;
// The nick name length of the helper's sessions.
constexpr int kNickLength = 2 * 1024 * 1024;

struct Helper {
    QProcess process;
    QByteArray out;
    explicit Helper(const QStringList &args)
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { out += process.readAllStandardOutput(); });
        process.start(kHelper, args);
    }
    ~Helper()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    void kill()
    {
        process.kill(); // SIGKILL
        process.waitForFinished();
    }
};

// "old", "new", or what is wrong with the content folder.
QString contentState(const QString &folder)
{
    if (testsupport::readAll(folder + "/only-old.txt") != "old")
        return "the file only the old content has is gone";
    int olds = 0, news = 0;
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray text = testsupport::readAll(folder + QString("/f/%1.txt").arg(i)).left(3);
        olds += text == "old";
        news += text == "new";
    }
    const bool onlyNew = QFileInfo::exists(folder + "/only-new.txt");
    if (olds == kFiles && !onlyNew)
        return "old";
    if (news == kFiles && onlyNew)
        return "new";
    return QString("mixed: %1 old, %2 new, only-new %3").arg(olds).arg(news).arg(onlyNew);
}

bool hasEntry(const QString &parent, const QString &pattern, bool withFiles)
{
    for (const QString &name : QDir(parent).entryList({pattern}, QDir::Dirs | QDir::Hidden)) {
        if (!withFiles || !QDir(parent + "/" + name + "/f").isEmpty())
            return true;
    }
    return false;
}

} // namespace

TEST(LocalDataKillTest, AnUnpackingKilledMidWayLeavesTheOldContentOrRollsForwardToTheNew)
{
    // kill while the entries are being written, or once they are all out and the merge begins
    for (const QString moment : {"unpacking", "merging"}) {
        testsupport::TestInstallation installation;
        installation.newPlatform({.offline = true});
        const QString folder = installation.path("storage/storage/www");
        const QString parent = installation.path("storage/storage");
        QList<QPair<QString, QByteArray>> files{{"only-new.txt", "new"}};
        for (int i = 0; i < kFiles; ++i) {
            ASSERT_TRUE(testsupport::writeFile(folder + QString("/f/%1.txt").arg(i), "old"));
            files.append({QString("f/%1.txt").arg(i), "new" + QByteArray(2048, char('a' + i % 26))});
        }
        ASSERT_TRUE(testsupport::writeFile(folder + "/only-old.txt", "old"));
        const QString archive = installation.path("content.zip");
        ASSERT_TRUE(testsupport::writeZip(archive, files));

        Helper helper({"extract", archive, folder});
        const bool caught = testsupport::waitUntil(
            [&] {
                return moment == "unpacking" ? hasEntry(parent, ".www.unzip-*", true) : hasEntry(parent, ".www.merge-*", false);
            },
            10000);
        helper.kill();
        if (moment == "unpacking") {
            EXPECT_TRUE(caught) << "the unpacking was seen under way";
        }
        const QString killed = contentState(folder);
        if (caught && moment == "unpacking") {
            EXPECT_EQ(killed, "old") << "the target is untouched until every entry is out";
        }

        // The next run finishes or drops what the killed one left, before anything reads the folder.
        installation.newPlatform({.offline = true});
        DataManager::that().init();
        const QString restarted = contentState(folder);
        EXPECT_TRUE(restarted == "old" || restarted == "new") << moment.toStdString() << ": " << restarted.toStdString();
        if (caught && moment == "merging") {
            EXPECT_EQ(restarted, "new");
        }
        EXPECT_FALSE(hasEntry(parent, ".www.*", false)) << "leftovers are removed";
    }
}

TEST(LocalDataKillTest, ASessionSaveKilledMidWayLeavesTheOldSessionOrTheNew)
{
    testsupport::TestInstallation installation;
    installation.newPlatform({.offline = true});
    const QString file = installation.mainStore("meSessionInfo");
    const QString store = QFileInfo(file).absolutePath();
    for (int round = 0; round < 3; ++round) {
        Helper helper({"session", installation.platform().path("app"), installation.storageDirectory()});
        ASSERT_TRUE(testsupport::waitUntil([&] { return helper.out.count("saved") >= 2; }, 20000));
        const qint64 complete = QFileInfo(file).size();
        // Killed while a save is being written: a file beside the session
        // file, or the session file itself not at its full size.
        const bool caught = testsupport::waitUntil(
            [&] {
                return QDir(store).entryList({"meSessionInfo?*"}, QDir::Files | QDir::Hidden).size() > 0
                       || QFileInfo(file).size() != complete;
            },
            10000);
        helper.kill();
        EXPECT_TRUE(caught) << "round " << round;

        installation.newPlatform({.offline = true});
        const auto me = DataManager::that().me();
        ASSERT_NE(me->user(), nullptr) << "round " << round;
        const QString uid = me->user()->Uid();
        EXPECT_TRUE(uid == "A" || uid == "B") << uid.toStdString();
        EXPECT_EQ(me->user()->NickName(), QString(kNickLength, uid.at(0)));
    }
}

TEST(LocalDataKillTest, AContentRollBackKilledMidWayLeavesAWholeContentAndTheNextStartTheOld)
{
    testsupport::TestInstallation installation;
    installation.newPlatform({.offline = true});
    const QString parent = installation.path("storage/storage");
    const QString folder = parent + "/www";
    const QString lastGood = parent + "/.www.lastgood";
    // The update merged over the old content, which stays as the last good one.
    for (int i = 0; i < kFiles; ++i) {
        ASSERT_TRUE(testsupport::writeFile(lastGood + QString("/f/%1.txt").arg(i), "old"));
        ASSERT_TRUE(testsupport::writeFile(folder + QString("/f/%1.txt").arg(i), "new"));
    }
    for (const QString &place : {folder, lastGood})
        ASSERT_TRUE(testsupport::writeFile(place + "/only-old.txt", "old"));
    ASSERT_TRUE(testsupport::writeFile(folder + "/only-new.txt", "new"));
    // Both carry the stored marker of this version: the package is not copied over them.
    for (const QString &place : {folder, lastGood})
        ASSERT_TRUE(testsupport::writeFile(place + "/vers.8.5.1.txt", ""));
    const QString zipUrl = "http://127.0.0.1:1/new.zip";
    ASSERT_TRUE(testsupport::writeFile(
        installation.mainStore(ContentRollback::RECORD_FILE),
        QString(R"({"LastGoodVersion": "8.0.0/V1", "Trial": {"Version": "8.0.0/V2", "ZipUrl": "%1", "RollingBack": false}})")
            .arg(zipUrl)
            .toUtf8()));

    // Killed once the new content is moved aside, while it is being removed.
    Helper helper({"rollback", installation.platform().path("app"), installation.storageDirectory()});
    const bool caught = testsupport::waitUntil([&] { return QFileInfo::exists(parent + "/.www.rolledback"); }, 10000);
    helper.kill();
    EXPECT_TRUE(caught || helper.out.contains("done")) << helper.out.toStdString();
    const QString killed = QFileInfo::exists(folder) ? contentState(folder) : contentState(lastGood);
    EXPECT_TRUE(killed == "old" || killed == "new") << killed.toStdString();

    installation.newPlatform({.offline = true});
    DataManager::that().init();
    // The address was marked before anything moved, so the roll-back was finished.
    EXPECT_EQ(contentState(folder), "old");
    EXPECT_TRUE(ContentRollback::isBad(zipUrl));
    EXPECT_TRUE(ContentRollback::trialVersion().isNull());
    EXPECT_FALSE(hasEntry(parent, ".www.*", false)) << "leftovers are removed";
}

TEST(LocalDataKillTest, ADeltaUpdateKilledDuringTheRebuildIsStartedOverAndNeverAdoptsAHalfBuiltArchive)
{
    testsupport::TestInstallation installation;
    // An installed archive large enough that its rebuild takes a while.
    QList<QPair<QString, QByteArray>> before, after;
    for (int i = 0; i < 6000; ++i)
        before.append({QString("f/%1.bin").arg(i), QByteArray(5000, char('a' + i % 26)) + QByteArray::number(i)});
    after = before;
    after[3000].second = "changed";
    const QByteArray oldArchive = testsupport::packedZip(before);
    const QByteArray newArchive = testsupport::packedZip(after);
    ASSERT_TRUE(testsupport::writeFile(installation.path("service/static/content-1.zip"), oldArchive));
    installation.serve(testsupport::configDocument("ONE", installation.service().baseUrl() + "content-1.zip", "service"));
    installation.start();
    ASSERT_TRUE(installation.waitReady());
    installation.adoptPending();
    ContentRollback::accept();
    ASSERT_EQ(testsupport::readAll(ContentRollback::installedArchive()), oldArchive);

    ASSERT_TRUE(testsupport::writeFile(installation.path("service/static/content-2.zip"), newArchive));
    installation.serve(testsupport::configDocument("TWO", installation.service().baseUrl() + "content-2.zip", "service"));
    const QDir cache(installation.path("cache"));
    Helper helper({"update", installation.platform().path("app"), installation.storageDirectory()});
    qint64 rebuilt = -1;
    const bool caught = testsupport::waitUntil(
        [&] {
            const QStringList files = cache.entryList({"*.zip"}, QDir::Files);
            if (files.isEmpty())
                return false;
            rebuilt = QFileInfo(cache.filePath(files[0])).size();
            return true;
        },
        20000);
    helper.kill();
    ASSERT_TRUE(caught) << helper.out.toStdString();
    EXPECT_LT(rebuilt, newArchive.size()) << "killed while the archive was being written";
    EXPECT_EQ(testsupport::readAll(installation.content("f/3000.bin")), before[3000].second);
    EXPECT_EQ(testsupport::readAll(ContentRollback::installedArchive()), oldArchive);

    // The next start removes the half-built archive and builds it again.
    const int requestsBefore = installation.requestsFor("content-2.zip");
    Helper restart({"update", installation.platform().path("app"), installation.storageDirectory()});
    ASSERT_TRUE(testsupport::waitUntil([&] { return restart.out.contains("done"); }, 20000)) << restart.out.toStdString();
    EXPECT_TRUE(cache.entryList({"*.zip"}, QDir::Files).isEmpty());
    for (const QJsonObject &request : installation.service().requestsTo("content-2.zip").mid(requestsBefore))
        EXPECT_TRUE(request["headers"].toObject().contains("Range")) << "a delta again, not a whole download";
    installation.newPlatform({.offline = true});
    EXPECT_EQ(testsupport::readAll(installation.content("f/3000.bin")), "changed");
    EXPECT_EQ(testsupport::readAll(ContentRollback::installedArchive()), newArchive);
}
