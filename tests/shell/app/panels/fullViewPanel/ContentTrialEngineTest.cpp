#include "app/panels/fullViewPanel/FullViewPanel.h"

#include "app/data/ContentRollback.h"
#include "app/data/DataManager.h"

#include "Common.h"

#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"

#include "support/LogCapture.h"
#include "support/LoopHelpers.h"
#include "support/TestInstallation.h"

#include "platform/Log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using testsupport::configDocument;
using testsupport::readAll;
using testsupport::waitUntil;

namespace {

// Given to the application as its start limit. It is short because a roll-back test has to sit it
// out in full; waits that depend on it are computed from it.
constexpr int kStartLimitMs = 1500;

// The real web content's files, by name.
QList<QPair<QString, QByteArray>> realContent()
{
    // Takes the files directly in the folder; subfolders are not followed.
    QList<QPair<QString, QByteArray>> files;
    const QDir shipped(BRENTOLA_SOURCE_DIR "/content/www");
    for (const QString &name : shipped.entryList(QDir::Files))
        files.append({name, readAll(shipped.filePath(name))});
    return files;
}

// Files already there under other names stay, so a broken page can be laid over the real content.
// A failed ASSERT leaves only this helper: the test is marked as failed but goes on.
void writeFiles(const QString &folder, const QList<QPair<QString, QByteArray>> &files)
{
    for (const auto &[name, bytes] : files)
        ASSERT_TRUE(testsupport::writeFile(folder + "/" + name, bytes));
}

// An installation whose package ships the real web content, talking to the
// stand-in service; each run brings the data manager up (downloading and
// unpacking what the served document names), adopts a newer configuration
// as the main container does, and shows the full-view panel.
struct UpdatedInstallation {
    testsupport::TestInstallation installation;
    platform::Stage stage{QSize(360, 640)};
    platform::HeadlessHost headless{&stage};
    FullViewPanel *panel = nullptr;
    testsupport::LogCapture log;
    int startLimitMs = kStartLimitMs;
    // Started when the panel's init returns: its page has begun to load
    // and its trial's timer runs.
    QElapsedTimer shown;

    // Runs before the members are destroyed, so the panel leaves a stage that still exists.
    ~UpdatedInstallation() { stop(); }

    void newPlatform()
    {
        // The panel of the previous run has to go before the platform under it is replaced.
        stop();
        installation.newPlatform({.settings = QStringLiteral("content-start-limit-ms=%1\n").arg(startLimitMs)});
        // Written before the data manager starts, because that is when the package's content is
        // copied to the storage.
        writeFiles(installation.platform().path("app/storage/www"), realContent());
        Common::init(&stage);
    }

    void start()
    {
        newPlatform();
        DataManager::that().init();
        ASSERT_TRUE(installation.waitReady());
        installation.adoptPending();
        panel = new FullViewPanel;
        stage.addChild(panel);
        panel->init(QJsonValue());
        shown.start();
        panel->setActive(true);
    }

    void stop()
    {
        // Makes a second call harmless: newPlatform and the destructor both call this, also when
        // no panel was ever shown.
        if (!panel)
            return;
        panel->dispose();
        // The stage has to let go of the panel before it is deleted, or it would keep a pointer to
        // freed memory.
        stage.removeChild(panel);
        delete panel;
        panel = nullptr;
    }

    // Counts lines that are exactly this text, whereas lines() below finds every line that
    // contains the part. After two good starts of one installation it gives 2.
    int starts() const { return int(log.lines.count(QStringLiteral("onBridgeStarted"))); }
    QStringList lines(const QString &part) const { return log.lines.filter(part); }
};

} // namespace

TEST(ContentTrialEngine, AnUpdateWhosePageNeverStartsIsRolledBackAndItsArchiveNotFetchedAgain)
{
    UpdatedInstallation app;
    // Of the stored configuration's version: nothing is adopted, so only the
    // bad mark keeps the next start from downloading the archive again.
    const QString zip = app.installation.serveZip(
        "broken.zip", {{"index.html", "<html><body>never starts</body></html>"}, {"broken.txt", "x"}});
    app.installation.serve(configDocument("SHIPPED", zip, "service"));
    app.start();
    // The update is in place before its page is judged, so its absence later shows that it was
    // taken out again.
    EXPECT_TRUE(QFile::exists(app.installation.content("broken.txt")));

    // The broken page never sends the message, so the first start counted is that of the restored
    // page.
    ASSERT_TRUE(waitUntil([&] { return app.starts() == 1; }, kStartLimitMs + 15000)) << app.log.lines.join('\n').toStdString();
    EXPECT_EQ(app.lines("rolled back"),
              QStringList{QStringLiteral("content update 8.0.0/SHIPPED rolled back: no start message within %1 ms")
                              .arg(kStartLimitMs)});
    EXPECT_FALSE(QFile::exists(app.installation.content("broken.txt")));
    EXPECT_EQ(readAll(app.installation.content("index.html")), readAll(BRENTOLA_SOURCE_DIR "/content/www/index.html"));
    EXPECT_TRUE(ContentRollback::isBad(zip));

    app.start();
    ASSERT_TRUE(waitUntil([&] { return app.starts() == 2; }, 15000));
    // Each of the two starts asks for the configuration, but only the first one fetches the
    // archive.
    EXPECT_EQ(app.installation.requestsFor("xml/config.aspx"), 2);
    EXPECT_EQ(app.installation.requestsFor("broken.zip"), 1);
    EXPECT_EQ(app.lines("not downloaded again").size(), 1);
    // The restored page started too, but that must not be logged as a success of the update.
    EXPECT_TRUE(app.lines("content update").filter("kept").isEmpty());
}

TEST(ContentTrialEngine, ALongLimitRunsInFullBeforeTheRollBack)
{
    // Long limits are where a coarse timer is furthest off: it may fire up to
    // a twentieth early, rounded to a whole second.
    UpdatedInstallation app;
    app.startLimitMs = 20000;
    const QString zip = app.installation.serveZip("broken.zip", {{"index.html", "<html><body>never starts</body></html>"}});
    app.installation.serve(configDocument("SHIPPED", zip, "service"));
    qint64 rolledBackAt = -1;
    const int sink = platform::Log::addSink([&](const QString &line) {
        if (line.contains("rolled back") && rolledBackAt < 0)
            rolledBackAt = app.shown.elapsed();
    });
    app.start();
    const bool rolledBack = waitUntil([&] { return rolledBackAt >= 0; }, app.startLimitMs + 15000);
    platform::Log::removeSink(sink);
    ASSERT_TRUE(rolledBack) << app.log.lines.join('\n').toStdString();
    // Less a millisecond's rounding: the trial's timer starts just before init returns.
    EXPECT_GE(rolledBackAt, app.startLimitMs - 1);
}

TEST(ContentTrialEngine, AnUpdateWhosePageCrashesTwiceIsRolledBackInsteadOfShowingTheErrorState)
{
    UpdatedInstallation app;
    // Keeps the time limit out of this test. The three waits add up to at most 3 x 15 = 45
    // seconds, less than these 60, so the crashes are what decides.
    app.startLimitMs = 60000;
    const QString zip = app.installation.serveZip("broken.zip", {{"index.html", "<html><body>never starts</body></html>"}});
    app.installation.serve(configDocument("V2", zip, "service"));
    app.start();

    auto loaded = [&] { return app.lines("WvEvent complete").size(); };
    // The page has to be in before it is crashed, so that the crash hits the update's page and not
    // a load still under way.
    ASSERT_TRUE(waitUntil([&] { return loaded() == 1; }, 15000));
    // Chromium's own address for crashing the page's process on purpose.
    app.panel->host()->loadUrl(QStringLiteral("chrome://crash"));
    // Crashed again once the page it reloaded is in.
    ASSERT_TRUE(waitUntil([&] { return loaded() == 2; }, 15000)) << app.log.lines.join('\n').toStdString();
    EXPECT_EQ(app.lines("loading it again").size(), 1);
    // The first crash was answered with a reload; this second one has to end the trial.
    app.panel->host()->loadUrl(QStringLiteral("chrome://crash"));
    ASSERT_TRUE(waitUntil([&] { return app.starts() == 1; }, 15000)) << app.log.lines.join('\n').toStdString();
    EXPECT_EQ(app.lines("rolled back"), QStringList{"content update 8.0.0/V2 rolled back: its page crashed twice"});
    EXPECT_TRUE(app.lines("showing the error state").isEmpty());
    EXPECT_TRUE(ContentRollback::isBad(zip));
}

TEST(ContentTrialEngine, AnUpdateWhosePageStartsIsKept)
{
    UpdatedInstallation app;
    // The real content makes the page start, and the extra file tells the update from what the
    // package ships.
    QList<QPair<QString, QByteArray>> files = realContent();
    files.append(qMakePair(QStringLiteral("updated.txt"), QByteArray("new")));
    app.installation.serve(configDocument("V2", app.installation.serveZip("good.zip", files), "service"));
    app.start();

    ASSERT_TRUE(waitUntil([&] { return app.starts() == 1; }, 15000));
    // Comparing the whole list also shows that the update got one verdict and no second one.
    EXPECT_EQ(app.lines("content update"), QStringList{"content update 8.0.0/V2 kept: its page started"});
    // Past the limit nothing changes.
    testsupport::spinFor(kStartLimitMs + 500);
    EXPECT_TRUE(app.lines("rolled back").isEmpty());
    EXPECT_TRUE(QFile::exists(app.installation.content("updated.txt")));
    EXPECT_TRUE(ContentRollback::trialVersion().isNull());
}

TEST(ContentTrialEngine, ARollBackCutOffAtAnyMomentIsFinishedByTheNextStartAndTheOldPageStarts)
{
    // What a kill leaves after each step of a roll-back that was decided:
    // the content folder's place, the last good content's, the folder moved aside.
    struct Moment {
        // The three folders hold "old" or "new" content, or null where the folder does not exist
        // at that moment. In "moved aside", for example, there is no content folder at all, and
        // the next start has to bring the old one back.
        const char *name;
        const char *www;
        const char *lastGood;
        const char *aside;
    };
    const Moment moments[] = {
        {"decided", "new", "old", nullptr},
        {"moved aside", nullptr, "old", "new"},
        {"moved back", "old", nullptr, "new"},
    };
    for (const Moment &m : moments) {
        UpdatedInstallation app;
        // Sets up the storage without starting the data manager, so the folders and the record can
        // be laid out first. The start below makes another platform on the same storage and finds
        // them.
        app.newPlatform();
        auto writeContent = [](const char *kind, const QString &folder) {
            if (!kind)
                return;
            // Both kinds begin as the full real content; "new" then has its page replaced by one
            // that never starts and gets one more file.
            writeFiles(folder, realContent());
            // The stored marker of this version: the shipped content is not copied again.
            writeFiles(folder, {{"vers.8.5.1.txt", ""}});
            if (QByteArray(kind) == "new")
                writeFiles(folder, {{"index.html", "<html><body>never starts</body></html>"}, {"broken.txt", "x"}});
        };
        const QString storage = app.installation.path("storage/storage/");
        writeContent(m.www, storage + "www");
        writeContent(m.lastGood, storage + ".www.lastgood");
        writeContent(m.aside, storage + ".www.rolledback");
        ASSERT_TRUE(testsupport::writeFile(
            app.installation.mainStore(ContentRollback::RECORD_FILE),
            R"({"LastGoodVersion": "8.0.0/SHIPPED", "BadZipUrls": ["http://127.0.0.1:1/broken.zip"],
                "Trial": {"Version": "8.0.0/V2", "ZipUrl": "http://127.0.0.1:1/broken.zip", "RollingBack": true}})"));

        app.start();
        EXPECT_EQ(readAll(app.installation.content("index.html")), readAll(BRENTOLA_SOURCE_DIR "/content/www/index.html")) << m.name;
        EXPECT_FALSE(QFile::exists(app.installation.content("broken.txt"))) << m.name;
        // The hidden filter is needed because the names begin with a dot; without it the list
        // would be empty even with leftovers.
        EXPECT_EQ(QDir(storage).entryList({".www.*"}, QDir::Dirs | QDir::Hidden), QStringList()) << m.name;
        EXPECT_TRUE(ContentRollback::trialVersion().isNull()) << m.name;
        // Finishing the roll-back closes the trial but keeps the mark on the archive, so it is not
        // fetched again.
        EXPECT_TRUE(ContentRollback::isBad("http://127.0.0.1:1/broken.zip")) << m.name;
        EXPECT_TRUE(waitUntil([&] { return app.starts() == 1; }, 15000)) << m.name;
    }
}
