#include "app/panels/fullViewPanel/FullViewPanel.h"

#include "app/panels/fullViewPanel/DefaultService.h"

#include "app/data/DataArchive.h"
#include "app/data/DataManager.h"
#include "social/QuarnServices.h"
#include "wv/WvAbstract.h"
#include "wv/WvAbstractBridge.h"
#include "wv/webserver/WebServer.h"

#include "Common.h"
#include "CustomEvent.h"
#include "OcrDetect.h"
#include "Globals.h"
#include "Int21h.h"

#include "platform/analytics/AnalyticsTracker.h"
#include "platform/camera/CameraFactory.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/webview/WebView.h"

#include "support/DevServiceProcess.h"
#include "support/LogCapture.h"
#include "support/LoopHelpers.h"
#include "support/TestPlatform.h"
#include "support/HttpClient.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {
using testsupport::postStatus;


// One installation of the app talking to the stand-in service, which offers
// the shipped web content as its archive: each run gets a fresh platform on
// the same storage folder, a fresh data manager, and a full-view panel once
// the data manager is ready (taking over a newer configuration first, as
// the main container does).
struct Installation {
    // Declared first so that it is destroyed last, after the platform and the service that work on
    // it. It carries the state from one run to the next.
    QTemporaryDir dir;
    testsupport::DevServiceProcess service{{"--content", BRENTOLA_SOURCE_DIR "/content/www"}};
    platform::Stage stage{QSize(360, 640)};
    platform::HeadlessHost headless{&stage};
    std::unique_ptr<testsupport::TestPlatform> platform;
    FullViewPanel *panel = nullptr;

    Installation() { EXPECT_TRUE(service.start()); }
    // The panel goes first, while the stage and the platform it uses are still there. The
    // analytics factory, data manager and base address are process-wide and are put back for later
    // tests.
    ~Installation()
    {
        stop();
        platform::AnalyticsTracker::installFactory({});
        DataManager::reset();
        QuarnServices::setBaseUrl(QString());
    }

    // Also serves as a restart: whatever is left of the previous run is torn down before the new
    // platform is built, so two platforms don't share the storage folder at the same time. Its
    // ASSERTs only leave this method, not the calling test.
    void start()
    {
        stop();
        DataManager::reset();
        platform.reset();
        testsupport::TestPlatform::Setup setup;
        setup.storageDirectory = dir.filePath("storage");
        setup.settingsIni = QStringLiteral("base-url=%1\nanalytics-tracking-id=UA-4242-1\nanalytics-url=%1collect\n")
                                .arg(service.baseUrl());
        platform = std::make_unique<testsupport::TestPlatform>(setup);
        QDir().mkpath(platform->path("app/storage"));
        // QFile::copy doesn't overwrite, so the target must be absent on a restart as well. The
        // app folder therefore has to be new with each platform, unlike the storage folder.
        ASSERT_TRUE(QFile::copy(BRENTOLA_BINARY_DIR "/package/storage/db.sqlite", platform->path("app/storage/db.sqlite")));
        platform::AnalyticsTracker::installFactory({}); // trackers of this run's settings
        QuarnServices::setBaseUrl(Globals::BASE_URL());
        Common::init(&stage);
        DataManager::that().init();
        ASSERT_TRUE(waitUntil([] { return DataManager::that().ready(); }, 20000));
        const auto archive = DataManager::that().dataArchive();
        if (archive->lastVersion())
            archive->updateToLastVersion();

        panel = new FullViewPanel;
        stage.addChild(panel);
        panel->init(QJsonValue());
        panel->setActive(true);
        // Stops on success or on an error the page reports, so a failed start shows up without
        // using the full 30 seconds. page() returns a mutable temporary, whose operator[] turns a
        // missing key into null. On a const object it would be Undefined, isNull() would be false,
        // and the wait would end at once.
        ASSERT_TRUE(waitUntil([&] { return page()["hello"].isObject() || !page()["error"].isNull(); }, 30000))
            << Int21h::jsonEncode(page()).toStdString();
        ASSERT_EQ(page()["error"], QJsonValue());
    }

    void stop()
    {
        // Makes a repeated call harmless: the first start(), and the destructor after an explicit
        // stop(), both come here with no panel.
        if (!panel)
            return;
        panel->dispose();
        stage.removeChild(panel);
        delete panel;
        panel = nullptr;
    }

    // Turns the asynchronous evaluation into a blocking call by running the event loop until the
    // callback arrives. After 10 seconds without an answer the result is a null value.
    QJsonValue evaluate(const QString &script)
    {
        bool done = false;
        QJsonValue result;
        panel->host()->webView()->evaluateJavaScript(script, [&](const QJsonValue &v) {
            result = v;
            done = true;
        });
        waitUntil([&] { return done; }, 10000);
        return result;
    }
    // What the page learnt, as its app keeps it (content/www/app.js).
    QJsonObject page() { return Int21h::jsonDecode(evaluate("JSON.stringify(window.brentolaPage || null)").toString()).toObject(); }
    // The page encodes the object as a JSON string and it is decoded here, so only a string has to
    // cross from the engine.
    QJsonObject startupData()
    {
        return Int21h::jsonDecode(evaluate("JSON.stringify(zorBridgeManager.startupData)").toString()).toObject();
    }

    // The variables of the requests to `path` (see DevServiceProcess::requestsTo).
    QList<QJsonObject> requestsTo(const QString &path, const QString &action = QString())
    {
        // Keeps the order of the service's list, which lets the tests address the second hit as
        // index 1. The list spans restarts, because the service isn't restarted with the app.
        QList<QJsonObject> found;
        for (const QJsonObject &r : service.requestsTo(path, action))
            found << r["variables"].toObject();
        return found;
    }
    QString sessionFile() const { return DataManager::resolveStorePathMain(DataManager::SESSION_FILE); }
};

// Takes the addresses the app hands to the system for these schemes.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // From here until destruction, links of these schemes are recorded instead of launching a
    // browser or mail program.
    UrlCatcher()
    {
        for (const char *s : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(s, this, "open");
    }
    ~UrlCatcher() override
    {
        for (const char *s : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(s);
    }
    QStringList opened;

public slots:
    void open(const QUrl &url) { opened << url.toString(); }
};

} // namespace

TEST(FullViewPanelEngine, TheDownloadedPageStartsSignsInAcrossARestartAndSignsOut)
{
    Installation app;

    // First start: the content came as the service's archive; the page got
    // the configuration's Data and shows its code ranges.
    app.start();
    EXPECT_TRUE(QFile::exists(app.dir.filePath("storage/storage/www/app.js")));
    QJsonObject data = app.startupData();
    EXPECT_EQ(data["App"].toObject()["UserSession"], QJsonValue());
    EXPECT_EQ(data["App"].toObject()["Env"].toObject()["BaseUrl"], app.service.baseUrl());
    // The page draws one list item for each range, so the same 11 is expected from the data and
    // from the document.
    EXPECT_EQ(data["Data"].toObject()["CodiciAlbum"].toArray().size(), 11);
    EXPECT_EQ(app.evaluate("document.querySelectorAll('#codici li').length"), 11);
    EXPECT_EQ(app.evaluate("document.getElementById('accesso').hidden"), false);
    ASSERT_TRUE(waitUntil([&] { return !app.requestsTo("collect").isEmpty(); }, 10000));
    // The wait above ends at the first hit. The extra 300 ms give a duplicate time to arrive, so
    // that the count of 1 is meaningful.
    testsupport::spinFor(300);
    QList<QJsonObject> hits = app.requestsTo("collect");
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0]["tid"], "UA-4242-1");
    EXPECT_EQ(hits[0]["ec"], "user");
    EXPECT_EQ(hits[0]["ea"], "index");
    // Nobody is signed in yet, so the hit has no email; the one after the restart does.
    EXPECT_FALSE(hits[0].contains("email"));

    // Sign-in through the page's form.
    app.evaluate("document.getElementById('nome').value = 'Anna';"
                 "document.getElementById('cognome').value = 'Rossi';"
                 "document.getElementById('email').value = 'anna.rossi@example.it';"
                 "document.getElementById('accedi').click(); 1");
    // The trailing 1 in the script makes it yield a plain number; the sign-in itself finishes
    // later and is polled for here.
    ASSERT_TRUE(waitUntil([&] { return app.page()["session"].isObject(); }, 10000)) << Int21h::jsonEncode(app.page()).toStdString();
    const QString uid = app.page()["session"].toObject()["user"].toObject()["Uid"].toString();
    EXPECT_EQ(uid.size(), 32);
    EXPECT_TRUE(QFile::exists(app.sessionFile()));
    ASSERT_TRUE(waitUntil([&] { return !app.requestsTo("rest/", "user.remote.info.update").isEmpty(); }, 10000));
    testsupport::spinFor(300);
    const QList<QJsonObject> updates = app.requestsTo("rest/", "user.remote.info.update");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0]["Uid"], uid);
    EXPECT_EQ(updates[0]["DisplayName"], "Anna Rossi");

    // Read before stop(), because the page can't be asked for its address once the panel is gone.
    const QString base = app.page()["baseUrl"].toString();
    app.stop();
    // The server still answers after the panel is disposed, but the page's operations are no
    // longer reachable under the old address.
    EXPECT_EQ(postStatus(base + "default/hello"), 404);

    // Restart: the session comes back in the startup data, and the start's
    // event carries the user's address.
    app.start();
    data = app.startupData();
    const QJsonObject user = data["App"].toObject()["UserSession"].toObject()["user"].toObject();
    EXPECT_EQ(user["Uid"], uid);
    EXPECT_EQ(user["Email"], "anna.rossi@example.it");
    EXPECT_EQ(app.evaluate("document.getElementById('utente-nome').textContent"), "Anna Rossi");
    ASSERT_TRUE(waitUntil([&] { return app.requestsTo("collect").size() == 2; }, 10000));
    EXPECT_EQ(app.requestsTo("collect")[1]["email"], "anna.rossi@example.it");
    // The client id is the same in both runs, as it has to be for an installation that keeps its
    // storage folder.
    EXPECT_EQ(app.requestsTo("collect")[1]["cid"], hits[0]["cid"]);

    // Sign-out deletes the session file.
    app.evaluate("document.getElementById('esci').click(); 1");
    ASSERT_TRUE(waitUntil([&] { return app.page()["session"].isNull(); }, 10000));
    EXPECT_FALSE(QFile::exists(app.sessionFile()));
    EXPECT_EQ(app.evaluate("document.getElementById('accesso').hidden"), false);
    // Neither the restart with a stored session nor the sign-out has added an update to the one
    // from the sign-in.
    EXPECT_EQ(app.requestsTo("rest/", "user.remote.info.update").size(), 1);
}

TEST(FullViewPanelEngine, ThePageScansACodeAndOpensItsLinksThroughTheDefaultService)
{
    Installation app;
    app.start();
    platform::CameraFactory::configure({QString(), false, platform::CameraFactory::Permission::Granted});
    auto *layer = new platform::DisplayContainer;
    app.stage.addChild(layer);
    // The scanner opens in whatever container the callback returns; here it is a plain layer on
    // top of the panel.
    app.panel->service()->setScannerPlace({[layer] { return layer; }, {}});
    auto scanner = [&] { return layer->numChildren() ? static_cast<OcrDetect *>(layer->children().at(0)) : nullptr; };
    auto finish = [&](const QJsonValue &result) {
        CustomEvent done(OcrDetect::DONE, QVariant::fromValue(result));
        scanner()->dispatchEvent(done);
    };

    app.evaluate("document.getElementById('scansiona').click(); 1");
    // The click reaches the service by way of the bridge, so the scanner appears only after the
    // loop has run.
    ASSERT_TRUE(waitUntil([&] { return scanner() != nullptr; }, 10000));
    EXPECT_TRUE(app.panel->host()->freeze());
    finish(QJsonObject{{"txt", "AB123456"}, {"exact", true}});
    EXPECT_FALSE(app.panel->host()->freeze());
    ASSERT_TRUE(waitUntil([&] { return app.page()["scan"].isObject(); }, 10000));
    // The scanner delivered only txt and exact. The page renames txt to code and adds its own
    // verdict in valid.
    EXPECT_EQ(app.page()["scan"], (QJsonObject{{"code", "AB123456"}, {"exact", true}, {"valid", true}}));
    EXPECT_EQ(app.evaluate("document.getElementById('risultato-nota').textContent"), "Codice valido.");

    app.evaluate("document.getElementById('scansiona').click(); 1");
    ASSERT_TRUE(waitUntil([&] { return scanner() != nullptr; }, 10000));
    finish(QJsonValue());
    // Testing for an object would pass at once, because the first scan's result is still there;
    // closed tells the second outcome apart.
    ASSERT_TRUE(waitUntil([&] { return app.page()["scan"].toObject()["closed"] == true; }, 10000));
    EXPECT_EQ(app.evaluate("document.getElementById('risultato-nota').textContent"), "Scansione annullata.");
    EXPECT_EQ(app.page()["error"], QJsonValue());

    UrlCatcher catcher;
    app.evaluate("document.querySelectorAll('[data-esterno]').forEach(function (a) { a.click(); }); 1");
    ASSERT_TRUE(waitUntil([&] { return catcher.opened.size() == 2; }, 10000));
    // The two calls travel on connections of their own, in either order.
    catcher.opened.sort();
    EXPECT_EQ(catcher.opened, (QStringList{"https://www.example.com/", "mailto:assistenza@example.com"}));
    // section('?', 0, 0) is the start address up to its query. The page is still on it, so the
    // external links haven't navigated the view away.
    EXPECT_TRUE(app.panel->host()->location().startsWith(FullViewPanel::startUrl().section('?', 0, 0)));
    platform::CameraFactory::configure({});
}

#include "FullViewPanelEngineTest.moc"

TEST(FullViewPanelEngine, ACrashedPageIsLoadedAgainOnceAndASecondCrashGivesUp)
{
    Installation app;
    // Installed before start() so that the first onBridgeStarted line is captured too.
    testsupport::LogCapture log;
    // count() matches whole lines, whereas filter() below finds the text anywhere in a line.
    auto starts = [&] { return log.lines.count(QStringLiteral("onBridgeStarted")); };
    auto crashLines = [&] { return log.lines.filter(QStringLiteral("web page crashed")); };
    app.start();
    ASSERT_TRUE(waitUntil([&] { return starts() == 1; }, 10000));

    // Chromium's built-in address that makes the renderer process crash on purpose.
    app.panel->host()->loadUrl(QStringLiteral("chrome://crash"));
    // A second bridge start shows that the page really ran again, not merely that a load was
    // requested.
    ASSERT_TRUE(waitUntil([&] { return starts() == 2; }, 30000)) << log.lines.join('\n').toStdString();
    EXPECT_EQ(app.panel->host()->location(), FullViewPanel::startUrl());
    ASSERT_EQ(crashLines().size(), 1);
    EXPECT_TRUE(crashLines()[0].endsWith("loading it again")) << crashLines()[0].toStdString();

    // A second crash within the minute is not reloaded.
    app.panel->host()->loadUrl(QStringLiteral("chrome://crash"));
    ASSERT_TRUE(waitUntil([&] { return crashLines().size() == 2; }, 30000));
    EXPECT_TRUE(crashLines()[1].endsWith("showing the error state")) << crashLines()[1].toStdString();
    // Leaves time for an unwanted reload to begin; the number of starts must stay at 2.
    testsupport::spinFor(500);
    EXPECT_EQ(starts(), 2) << log.lines.join('\n').toStdString();
}
