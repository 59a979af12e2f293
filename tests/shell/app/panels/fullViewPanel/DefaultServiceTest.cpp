#include "app/panels/fullViewPanel/DefaultService.h"

#include "app/data/DataManager.h"
#include "social/QuarnServices.h"
#include "wv/WvAbstract.h"
#include "wv/WvAbstractBridge.h"
#include "wv/WvFactory.h"

#include "Common.h"
#include "CustomEvent.h"
#include "JSON2.h"
#include "OcrDetect.h"

#include "platform/camera/CameraFactory.h"
#include "platform/display/Stage.h"

#include "support/DevServiceProcess.h"
#include "support/FakeAnalyticsTracker.h"
#include "support/FakeWebView.h"
#include "support/LoopHelpers.h"
#include "support/TestPlatform.h"

#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Records the addresses the app hands to the system, for the schemes asked.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt keeps these handlers by scheme for the whole process and calls the slot by its name, so
    // "open" must stay a slot that takes a single QUrl.
    explicit UrlCatcher(const QStringList &schemes) : m_schemes(schemes)
    {
        for (const QString &s : m_schemes)
            QDesktopServices::setUrlHandler(s, this, "open");
    }
    // Gives the schemes back, so that no later test in the process finds this handler.
    ~UrlCatcher() override
    {
        for (const QString &s : m_schemes)
            QDesktopServices::unsetUrlHandler(s);
    }
    // Kept in the order of opening, which the test compares too.
    QStringList opened;

public slots:
    void open(const QUrl &url) { opened << url.toString(); }

private:
    QStringList m_schemes;
};

// A platform with a tracking id, the stand-in service as the service base
// address, and a fresh data manager; a stored configuration with Data.
struct Fixture {
    // Declared first and so destroyed last: the platform, whose settings name this service's
    // address, goes before it.
    testsupport::DevServiceProcess service;
    std::unique_ptr<testsupport::TestPlatform> platform;
    testsupport::FakeAnalytics analytics;

    // The order matters: the service must run before its address can go into the settings, and the
    // platform must exist before the store path is resolved. The file is closed, and so flushed,
    // when the constructor ends, before a test body asks for it. ASSERT macros cannot be used in a
    // constructor, so a failure here is recorded and the test goes on.
    Fixture()
    {
        EXPECT_TRUE(service.start());
        testsupport::TestPlatform::Setup setup;
        setup.settingsIni = QStringLiteral("base-url=%1\nanalytics-tracking-id=UA-77-1\n").arg(service.baseUrl());
        platform = std::make_unique<testsupport::TestPlatform>(setup);
        QuarnServices::setBaseUrl(service.baseUrl());
        DataManager::reset();
        QFile config(DataManager::resolveStorePathMain(DataManager::CONFIG_FILE));
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(R"({"UpdateIPAVersion": "1", "UpdateDATAVersion": "A", "Data": {"CodiciAlbum": [{"min": "AB000000", "max": "AB999999"}]}})");
    }
    // Runs before the members are destroyed, so the data manager is reset while the platform still
    // exists. Both values are static and would otherwise leak into the next test.
    ~Fixture()
    {
        DataManager::reset();
        QuarnServices::setBaseUrl(QString());
    }

    // Asks the service for its requests anew on each call, so it can be polled while an update is
    // still on its way.
    int userUpdates()
    {
        int n = 0;
        for (const QJsonObject &r : service.requests())
            n += r["variables"].toObject()["action"] == "user.remote.info.update";
        return n;
    }
};

// The reply starts as Undefined, which tells "never replied" from a null reply. The callback
// writes to a local variable, so this helper only suits operations that reply before callOperation
// returns.
QJsonValue call(DefaultService &srv, const QString &action, const QJsonValue &args, bool *ok = nullptr)
{
    QJsonValue reply = QJsonValue::Undefined;
    const bool called = srv.callOperation(action, args, [&](const QJsonValue &v) { reply = v; });
    if (ok)
        *ok = called;
    return reply;
}

const QJsonObject SUCCESS{{"Success", true}};

QJsonObject readySession(const QString &email)
{
    // The user object must sit inside the session: the same user passed bare, or Connected without
    // a user, is stored but does not count as ready.
    return {{"SessionType", ""},
            {"Connected", true},
            {"user", QJsonObject{{"Uid", "U1"}, {"FirstName", "Anna"}, {"Email", email}, {"Status", 1}}}};
}

QString sessionFile()
{
    return DataManager::resolveStorePathMain(DataManager::SESSION_FILE);
}

} // namespace

TEST(DefaultServiceTest, StartupDataFollowsTheSessionAndEachStartSendsOneEvent)
{
    Fixture f;
    DefaultService srv;
    EXPECT_EQ(srv.serviceName(), "default");
    EXPECT_EQ(call(srv, "hello", QJsonObject{{"a", 1}}), (QJsonObject{{"a", 1}}));

    // Each call counts as one start and sends one event with the page as its action, so the number
    // of calls in this test fixes the indexes into events below.
    QJsonObject data = srv.getStartupData(QJsonObject{{"page", "index"}}).toObject();
    EXPECT_EQ(data["App"].toObject()["Env"], (QJsonObject{{"BaseUrl", f.service.baseUrl()}}));
    EXPECT_EQ(data["App"].toObject()["UserSession"], QJsonValue());
    EXPECT_EQ(data["App"].toObject()["HasNetwork"], false);
    EXPECT_EQ(data["Data"].toObject()["CodiciAlbum"].toArray().size(), 1);
    EXPECT_FALSE(data["DeviceData"].toObject()["DeviceUid"].toString().isEmpty());
    // Stops the test here if there is no tracker, because the lines below dereference it.
    ASSERT_NE(f.analytics.tracker, nullptr);
    EXPECT_EQ(f.analytics.tracker->trackingId(), "UA-77-1");
    ASSERT_EQ(f.analytics.tracker->events.size(), 1);
    EXPECT_EQ(f.analytics.tracker->events[0].category, "user");
    EXPECT_EQ(f.analytics.tracker->events[0].action, "index");
    EXPECT_EQ(f.analytics.tracker->events[0].parameters.value("&email"), QString(""));

    EXPECT_EQ(call(srv, "sessionUpdate", readySession("anna@example.it")), SUCCESS);
    EXPECT_TRUE(QFile::exists(sessionFile()));
    // The reply comes at once but the update reaches the service later, hence the wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.userUpdates() == 1; }, 10000));

    data = srv.getStartupData(QJsonObject{{"page", "album"}}).toObject();
    const QJsonObject session = data["App"].toObject()["UserSession"].toObject();
    EXPECT_EQ(session["Connected"], true);
    EXPECT_EQ(session["user"].toObject()["Email"], "anna@example.it");
    ASSERT_EQ(f.analytics.tracker->events.size(), 2);
    EXPECT_EQ(f.analytics.tracker->events[1].action, "album");
    // The address comes from the session stored by sessionUpdate; the first event, sent without a
    // session, had an empty one.
    EXPECT_EQ(f.analytics.tracker->events[1].parameters.value("&email"), "anna@example.it");

    // A null session logs out: the stored file goes, the next startup data has no session, and no
    // further update is sent, so the count stays at 1.
    EXPECT_EQ(call(srv, "sessionUpdate", QJsonValue()), SUCCESS);
    EXPECT_FALSE(QFile::exists(sessionFile()));
    EXPECT_EQ(srv.getStartupData(QJsonObject{}).toObject()["App"].toObject()["UserSession"], QJsonValue());
    EXPECT_EQ(f.analytics.tracker->events[2].parameters.value("&email"), QString(""));
    EXPECT_EQ(f.userUpdates(), 1);
}

TEST(DefaultServiceTest, ARequestThatIsNoSessionStoresOneThatIsNotReady)
{
    Fixture f;
    DefaultService srv;
    // A number, a session without a user and a user without a session: each is accepted and
    // written to the file, yet startup data reports null for it.
    for (const QJsonValue &notASession : {QJsonValue(42), QJsonValue(QJsonObject{{"Connected", true}}),
                                          QJsonValue(readySession("x@example.it")["user"])}) {
        EXPECT_EQ(call(srv, "sessionUpdate", notASession), SUCCESS);
        EXPECT_TRUE(QFile::exists(sessionFile()));
        EXPECT_EQ(srv.getStartupData(QJsonObject{}).toObject()["App"].toObject()["UserSession"], QJsonValue());
    }
    // Updates arrive with a delay, so a wrongly sent one gets time to show up before the count is
    // checked.
    testsupport::spinFor(200);
    EXPECT_EQ(f.userUpdates(), 0);
}

TEST(DefaultServiceTest, OpensOnlyWebAndMailAddressesOutsideTheAppAndFailsTheOthers)
{
    Fixture f;
    DefaultService srv;
    // The schemes to be refused are caught as well: one that slipped through would land in the
    // list and fail the test instead of reaching the desktop.
    UrlCatcher catcher({"http", "https", "mailto", "file", "tel", "myapp", "javascript"});
    struct Case {
        QJsonValue request;
        bool opened; // else refused: the failure reply, nothing opened
    };
    // Besides the foreign schemes, a path without a scheme and a url that is not a string are
    // refused.
    const Case cases[] = {
        {QJsonObject{{"url", "https://www.example.com/regolamento?x=1"}}, true},
        {QJsonObject{{"url", "http://example.com/"}}, true},
        {QJsonObject{{"url", "mailto:assistenza@example.com"}}, true},
        {QJsonObject{{"url", "file:///etc/passwd"}}, false},
        {QJsonObject{{"url", "tel:+390000000"}}, false},
        {QJsonObject{{"url", "myapp://do/something"}}, false},
        {QJsonObject{{"url", "javascript:alert(1)"}}, false},
        {QJsonObject{{"url", "/etc/passwd"}}, false},
        {QJsonObject{{"url", 5}}, false},
        // Nothing named, nothing refused.
        {QJsonObject{}, true},
        {QJsonValue(), true},
    };
    for (const Case &c : cases) {
        bool ok = false;
        const QJsonValue reply = call(srv, "openExternalUrl", c.request, &ok);
        EXPECT_EQ(ok, c.opened) << JSON2::stringify(c.request).toStdString();
        // A refusal never delivers a value, so the reply is still the Undefined that call() began
        // with.
        EXPECT_EQ(reply, c.opened ? QJsonValue(SUCCESS) : QJsonValue(QJsonValue::Undefined))
            << JSON2::stringify(c.request).toStdString();
    }
    // Five rows succeed but only three addresses arrive: the two requests without a url reply with
    // success and open nothing.
    EXPECT_EQ(catcher.opened, (QStringList{"https://www.example.com/regolamento?x=1", "http://example.com/",
                                           "mailto:assistenza@example.com"}));
}

// The default service on the bridge of a page host, with an upper layer for
// the scanner; no camera.
struct ScanScene {
    // Comes first because the platform has to be in place before the stage and the host are built.
    Fixture f;
    platform::Stage stage{QSize(360, 640)};
    testsupport::FakeWebViewBackend views;
    WvAbstract *host;
    platform::DisplayContainer *layer = new platform::DisplayContainer;
    std::shared_ptr<DefaultService> srv = std::make_shared<DefaultService>();

    ScanScene()
    {
        stage.stopFrames();
        Common::init(&stage);
        platform::CameraFactory::configure({QString(), false, platform::CameraFactory::Permission::Granted});
        // The host is held by a plain pointer from here on; the destructor disposes of it. The
        // fake backend, a member, already exists when the factory runs.
        host = WvFactory::factory(Size(360, 640)).release();
        stage.addChild(host);
        stage.addChild(layer);
        host->create();
        host->bridge()->setDefaultService(srv);
        // The layer is handed over as a function, not as a pointer.
        srv->setScannerPlace({[this] { return layer; }, {}});
    }
    // Disposes of the host while the stage, the fake views and the platform are still alive, then
    // clears the static camera and Common settings for the next test.
    ~ScanScene()
    {
        host->dispose(true);
        platform::CameraFactory::configure({});
        Common::init(nullptr);
    }
    // Null when the layer is empty or its first child is something other than a scanner, so tests
    // assert it before use.
    OcrDetect *scanner() const { return layer->numChildren() ? qobject_cast<OcrDetect *>(layer->children().at(0)) : nullptr; }
    // Reads the newest view only, and needs at least one to have been created.
    QStringList scripts() const
    {
        QStringList out;
        for (const auto &e : views.last()->evaluations)
            out << e.script;
        return out;
    }
    // Plays the scanner's part by dispatching its DONE event. The handlers have run when this
    // returns, so callers check the effects directly; a scanner must be open.
    void finish(const QJsonValue &result)
    {
        CustomEvent done(OcrDetect::DONE, QVariant::fromValue(result));
        scanner()->dispatchEvent(done);
    }
};

TEST(DefaultServiceTest, OcrWithoutAFunctionNameFailsAndOpensNothing)
{
    ScanScene scene;
    for (const QJsonValue &rq : {QJsonValue(), QJsonValue(5), QJsonValue("onCodiceLetto"), QJsonValue(QJsonObject{}),
                                 QJsonValue(QJsonObject{{"ret", 5}}), QJsonValue(QJsonObject{{"ret", ""}}),
                                 QJsonValue(QJsonArray{"onCodiceLetto"})}) {
        // Starts as true, so the check below proves that the refusal was reported.
        bool ok = true;
        EXPECT_EQ(call(*scene.srv, "ocr", rq, &ok), QJsonValue(QJsonValue::Undefined)) << JSON2::stringify(rq).toStdString();
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ(scene.layer->numChildren(), 0);
    EXPECT_FALSE(scene.host->freeze());
}

TEST(DefaultServiceTest, OcrRepliesAtOnceAndHandsTheResultToThePageFunctionOnce)
{
    ScanScene scene;
    const QJsonObject code{{"txt", "AB123456"}, {"exact", true}};
    // The second round passes a null result, which must reach the page as well, and shows that a
    // new scan can start after the first has ended.
    for (const QJsonValue &result : {QJsonValue(code), QJsonValue()}) {
        EXPECT_EQ(call(*scene.srv, "ocr", QJsonObject{{"ret", "onCodiceLetto"}}), "onCodiceLetto");
        ASSERT_NE(scene.scanner(), nullptr);
        EXPECT_TRUE(scene.host->freeze());
        // Scripts pile up over both rounds, so the checks compare with this count instead of a
        // fixed number.
        const qsizetype before = scene.scripts().size();

        // While it is open a second scan is refused; nothing is stacked.
        bool ok = true;
        EXPECT_EQ(call(*scene.srv, "ocr", QJsonObject{{"ret", "other"}}, &ok), QJsonValue(QJsonValue::Undefined));
        EXPECT_FALSE(ok);
        EXPECT_EQ(scene.layer->numChildren(), 1);

        // The scanner leaves the layer as soon as it is done, so scene.scanner() no longer finds
        // it; this pointer still does, and turns null once the object is deleted.
        QPointer<OcrDetect> scanner = scene.scanner();
        scene.finish(result);
        EXPECT_FALSE(scene.host->freeze());
        EXPECT_EQ(scene.layer->numChildren(), 0);
        ASSERT_EQ(scene.scripts().size(), before + 1);
        const QString script = scene.scripts().last();
        ASSERT_TRUE(script.startsWith("onCodiceLetto(") && script.endsWith(")")) << script.toStdString();
        // The 14 characters of "onCodiceLetto(" and the closing bracket are cut off:
        // "onCodiceLetto(null)" has 19 characters, so mid(14, 4) leaves "null".
        EXPECT_EQ(JSON2::parse(script.mid(14, script.size() - 15)), result);

        ASSERT_TRUE(scanner); // still alive until the loop runs: a second DONE changes nothing
        CustomEvent again(OcrDetect::DONE, QVariant::fromValue(QJsonValue(code)));
        scanner->dispatchEvent(again);
        EXPECT_EQ(scene.scripts().size(), before + 1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return scanner.isNull(); }));
    }
}

#include "DefaultServiceTest.moc"
