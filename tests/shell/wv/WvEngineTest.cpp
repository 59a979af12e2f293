/*
 * Runs both kinds of host with a real web engine and the real HTTP server, where the fake-view
 * tests only imitate the page. Each test creates a host on a headless stage, adds its listeners
 * before the load they watch, and then spins the event loop until the page, the server or the
 * picture has reached the expected state. Scripts evaluated in the page show what it learnt, and
 * HTTP posts show which services are still registered.
 */
#include "wv/WvBuiltin.h"
#include "wv/WvEvent.h"
#include "wv/WvNative.h"
#include "wv/WvAbstractBridge.h"
#include "wv/WvServiceDefault.h"
#include "wv/webserver/WebServer.h"

#include "CustomEvent.h"
#include "Int21h.h"

#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/webview/WebView.h"

#include "support/LoopHelpers.h"
#include "support/HttpClient.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
using testsupport::postStatus;


// Returns a nested record together with the page name from the request, so the comparison with the
// page's copy covers both fixed and passed-on data.
class StartService : public WvServiceDefault {
public:
    QJsonValue getStartupData(const QJsonValue &jData) override
    {
        return QJsonObject{{"App", QJsonObject{{"HasNetwork", false}}}, {"page", jData.toObject()["page"]}};
    }
};

// Evaluates `script` in the page and waits for its result.
QJsonValue evaluate(WvAbstract &host, const QString &script)
{
    bool done = false;
    QJsonValue result;
    host.webView()->evaluateJavaScript(script, [&](const QJsonValue &v) {
        result = v;
        done = true;
    });
    // The result arrives through the event loop, so the function has to spin it. Without an answer
    // in ten seconds the returned value is null.
    testsupport::waitUntil([&] { return done; }, 10000);
    return result;
}

// The page's record of what it learnt (see content/www/index.html).
QJsonObject pageState(WvAbstract &host)
{
    // The page turns its record into text itself, so one string crosses the boundary. Before the
    // record exists the text is "null", which decodes to an empty object here.
    return Int21h::jsonDecode(evaluate(host, "JSON.stringify(window.brentolaPage || null)").toString()).toObject();
}

enum class Kind { Native, Builtin };

class WvEngine : public ::testing::TestWithParam<Kind> {};

} // namespace

TEST_P(WvEngine, PageStartsCallsHelloOverHttpAndLosesItsServicesOnDispose)
{
    platform::Stage stage(QSize(400, 300));
    platform::HeadlessHost platformHost(&stage);
    // Both branches are cast to the common base because the two pointer types have no common type
    // the conditional operator could pick by itself.
    WvAbstract *host = GetParam() == Kind::Native ? static_cast<WvAbstract *>(new WvNative(Size(400, 300)))
                                                  : static_cast<WvAbstract *>(new WvBuiltin(Size(400, 300)));
    stage.addChild(host);
    auto *bridge = static_cast<WvAbstractBridge *>(host->bridge());
    bridge->setDefaultService(std::make_shared<StartService>());

    QList<QJsonValue> started;
    // Listens before the page is loaded, so that the event of the first start cannot be missed.
    bridge->addEventListener(WvAbstractBridge::STARTED, bridge, [&](platform::Event &e) {
        started << static_cast<CustomEvent &>(e).args().value<QJsonValue>();
    });
    QStringList errors;
    host->addEventListener(WvEvent::ERROR, host, [&](platform::Event &e) {
        errors << static_cast<WvEvent &>(e).data();
    });
    bool complete = false;
    host->addEventListener(WvEvent::COMPLETE, host, [&](platform::Event &) { complete = true; });

    host->create();
    const QString page = QUrl::fromLocalFile(QStringLiteral(BRENTOLA_SOURCE_DIR "/content/www/index.html")).toString();
    host->loadUrl(page + "?start");
    ASSERT_TRUE(testsupport::waitUntil([&] { return complete; }, 20000));

    QJsonObject state;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            state = pageState(*host);
            return !state["hello"].isNull() || !state["error"].isNull();
        },
        20000))
        << Int21h::jsonEncode(state).toStdString();

    // Built from the server's actual port, which may lie above the default one when that was in
    // use.
    const QString base = QStringLiteral("http://127.0.0.1:%1/%2/").arg(WebServer::that().port()).arg(bridge->name());
    EXPECT_EQ(state["baseUrl"].toString(), base);
    EXPECT_EQ(state["error"], QJsonValue());
    EXPECT_EQ(state["hello"], (QJsonObject{{"hello", "world"}, {"n", 1}}));
    // Compares texts, so the value the page holds must serialise exactly as the host's own aData
    // does.
    EXPECT_EQ(evaluate(*host, "JSON.stringify(zorBridgeManager.startupData)").toString(),
              Int21h::jsonEncode(bridge->aData(), true));
    EXPECT_EQ(bridge->jData(), (QJsonObject{{"page", "index"}}));
    EXPECT_TRUE(bridge->started());
    EXPECT_TRUE(host->location().startsWith(page));

    // The STARTED event follows the start with a delay, so it may still be outstanding although
    // started() is already true.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !started.isEmpty(); }));
    EXPECT_EQ(started.value(0), (QJsonObject{{"page", "index"}}));
    // Cancelled bridge navigations are not load errors.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();

    // A call into the page comes back with its result.
    evaluate(*host, "zorBridgeManager.onLocalCall = function (call) { return [call.service, call.rq * 2]; }; 1");
    QJsonValue result;
    bool answered = false;
    bridge->remoteCallSynch("calc/double", 21, [&](const QJsonValue &v) {
        result = v;
        answered = true;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }, 10000));
    // The uri calc/double gives the page service calc, and 21 arrives as call.rq, so the page
    // function returns calc and 21 * 2 = 42.
    EXPECT_EQ(result, (QJsonArray{"calc", 42}));

    EXPECT_EQ(postStatus(base + "default/hello", "{\"a\": 1}"), 200);
    host->dispose(true);
    // The same address answered 200 a moment ago. The server itself keeps running; full disposal
    // has only removed the bridge's services from it.
    EXPECT_EQ(postStatus(base + "default/hello", "{\"a\": 1}"), 404);
}

TEST_P(WvEngine, ViewIsPlacedDrawnAndReportsLoadErrors)
{
    platform::Stage stage(QSize(400, 300));
    platform::HeadlessHost platformHost(&stage);
    WvAbstract *host = GetParam() == Kind::Native ? static_cast<WvAbstract *>(new WvNative(Size(100, 80)))
                                                  : static_cast<WvAbstract *>(new WvBuiltin(Size(100, 80)));
    stage.addChild(host);
    host->setPosition(10, 20);
    host->create();
    // The view port joins the host's position (10, 20) with its size (100, 80).
    EXPECT_EQ(host->webView()->viewPort(), QRect(10, 20, 100, 80));

    bool complete = false;
    host->addEventListener(WvEvent::COMPLETE, host, [&](platform::Event &) { complete = true; });
    host->loadString("<html><body style='margin:0;background:#ff0000'></body></html>");
    ASSERT_TRUE(testsupport::waitUntil([&] { return complete; }, 20000));
    QImage picture;
    // A completed load does not mean that the page has been painted, so the picture is fetched
    // again until the pixel at its centre, (50, 40) of 100 by 80, is red.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            picture = host->getBitmapData();
            return picture.pixelColor(50, 40) == QColor(Qt::red);
        },
        10000));
    EXPECT_EQ(picture.size(), QSize(100, 80));

    QStringList errors;
    host->addEventListener(WvEvent::ERROR, host, [&](platform::Event &e) {
        errors << QString::number(static_cast<WvEvent &>(e).code());
    });
    // A file address that does not exist makes the load fail without needing a network.
    host->loadUrl(QUrl::fromLocalFile(QStringLiteral(BRENTOLA_BINARY_DIR "/no/such/page.html")).toString());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !errors.isEmpty(); }, 20000));
    host->dispose(true);
}

// Gives each kind a readable name, so the tests are listed as Native and Builtin instead of by
// index.
INSTANTIATE_TEST_SUITE_P(Kinds, WvEngine, ::testing::Values(Kind::Native, Kind::Builtin),
                         [](const auto &info) { return info.param == Kind::Native ? "Native" : "Builtin"; });
