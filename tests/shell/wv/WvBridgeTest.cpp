/*
 * Drives the bridge between a host and its page against a fake web view, so a test injects page
 * messages, navigations and script results by hand and reads back the scripts that went to the
 * page. BridgeOnFake sets the scene: it puts a host on a stage, installs a default service,
 * creates the view and reports a first local page, after which a test can send a start message or
 * a remote call. Service requests skip HTTP: request() dispatches an event on the shared WebServer
 * under the bridge's name, so it reaches the same registrations as a posted request would.
 */
#include "wv/WvBuiltin.h"
#include "wv/WvBuiltinBridge.h"
#include "wv/WvNative.h"
#include "wv/WvNativeBridge.h"
#include "wv/WvServiceDefault.h"
#include "wv/webserver/WebServer.h"
#include "wv/webserver/WebServerEvent.h"

#include "CustomEvent.h"
#include "Int21h.h"

#include "platform/display/Stage.h"

#include "support/FakeWebView.h"
#include "support/LoopHelpers.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

using testsupport::FakeWebView;
using testsupport::FakeWebViewBackend;

namespace {

// Startup data that shows which start it answered.
class EchoStartService : public WvServiceDefault {
public:
    QJsonValue getStartupData(const QJsonValue &jData) override
    {
        // Wrapping the request makes the answer differ from the request itself, so a test can tell
        // the bridge's aData from its jData.
        return QJsonObject{{"for", jData}};
    }
};

// Members are built in the order they are declared, and that order matters: the fake backend has
// to exist before the constructor body calls host->create(), because backend.last() must then find
// the view made there.
template <class Host>
struct BridgeOnFake {
    FakeWebViewBackend backend;
    platform::Stage stage{QSize(400, 400)};
    Host *host = new Host(Size(100, 100));
    WvAbstractBridge *bridge;
    std::shared_ptr<EchoStartService> service = std::make_shared<EchoStartService>();

    // The closing location change leaves the bridge not started, on a local page. Both matter: a
    // start message is refused for a remote page, and started() is true as long as nothing has
    // been loaded.
    BridgeOnFake()
    {
        stage.addChild(host);
        bridge = static_cast<WvAbstractBridge *>(host->bridge());
        bridge->setDefaultService(service);
        host->create();
        view().fireLocationChange("file:///www/index.html?start");
    }
    // Asks the backend on each call, so it may be used only once a view has been created.
    FakeWebView &view() { return *backend.last(); }
    QString baseUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2/").arg(WebServer::that().port()).arg(bridge->name());
    }
};

// Builds the text a page sends to the host. The uri selects the operation, and on a start the rq
// value ends up as the bridge's jData.
QString startMessage(const QString &uri, const QJsonValue &rq = QJsonObject{{"page", "home"}})
{
    return Int21h::jsonEncode(QJsonObject{{"uri", uri}, {"rq", rq}}, true);
}

// Percent-encodes the UTF-8 bytes, so the opening {" of a message becomes %7B%22.
QString encoded(const QString &text)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(text));
}

// Sends a request to the server's handler for `service` and gives the reply.
struct Reply {
    // Stays false when no handler is registered, which keeps a 404 apart from a handler that
    // answered with a failure.
    bool answered = false;
    bool success = false;
    QJsonValue value;
};

Reply request(const WvAbstractBridge &bridge, const QString &service, const QString &action, const QJsonValue &rq)
{
    Reply reply;
    if (!WebServer::that().hasEventListener(WebServerEvent::serviceKey(bridge.name(), service)))
        return reply; // the server answers 404
    {
        // The callback writes into the local reply, so the event lives in an inner block: it is
        // destroyed while reply still exists and before it is returned, and a late callback from
        // its destruction would still be recorded.
        WebServerEvent e(bridge.name(), service, action, rq, [&reply](bool success, const QJsonValue &v) {
            reply = {true, success, v};
        });
        WebServer::that().dispatchEvent(e);
    }
    return reply;
}

} // namespace

TEST(WvBridge, NativeStartMessagesInJsonOrUriEncodedFormRunTheHandshake)
{
    struct Case {
        QString text;
        bool starts;
    };
    const QString plain = startMessage("#zorBridgeManager/start");
    // Empty path pieces are ignored, so //#zorBridgeManager//start/ means the same as
    // #zorBridgeManager/start. Another action, or the same action under another first piece,
    // starts nothing, and unreadable text is dropped without any script being sent.
    const Case cases[] = {
        {plain, true},
        {encoded(plain), true},
        {startMessage("//#zorBridgeManager//start/"), true},
        {startMessage("#zorBridgeManager/stop"), false},
        {startMessage("default/start"), false},
        {"not json", false},
        {"%7B%ZZ", false},
        {encoded(plain).replace("home", "h%FFome"), false}, // escapes that are not UTF-8
        {"{\"uri\": ", false},
    };
    for (const Case &c : cases) {
        // A fresh bridge for each case, since a start that succeeded would leave started() true
        // for the next one.
        BridgeOnFake<WvNative> s;
        s.view().fireScriptMessage(c.text);
        // This has to be an assertion that ends the test, because evaluations[0] is read further
        // down and would be out of range for an empty list.
        ASSERT_EQ(s.view().evaluations.size(), c.starts ? 1 : 0) << c.text.toStdString();
        EXPECT_EQ(s.bridge->started(), c.starts) << c.text.toStdString();
        if (!c.starts)
            continue;
        const QJsonObject startData{{"page", "home"}};
        EXPECT_EQ(s.bridge->jData(), startData);
        EXPECT_EQ(s.bridge->aData(), (QJsonObject{{"for", startData}}));
        // The page function receives a single array, [startup data, base address], not two
        // arguments, so the brackets stay in the expected script.
        const QString expected = "zorBridgeManager._onStarCallBack(" +
                                 Int21h::jsonEncode(QJsonArray{s.bridge->aData(), s.baseUrl()}) + ")";
        EXPECT_EQ(s.view().evaluations[0].script, expected);
    }
}

TEST(WvBridge, RemotePagesDoNotGetTheStartupData)
{
    BridgeOnFake<WvNative> s;
    // Replaces the local address set by the constructor. From here the same start message that
    // works elsewhere must send no script and leave aData null.
    s.view().fireLocationChange("http://example.org/page.html");
    s.view().fireScriptMessage(startMessage("#zorBridgeManager/start"));
    EXPECT_TRUE(s.view().evaluations.isEmpty());
    EXPECT_EQ(s.bridge->aData(), QJsonValue());
}

TEST(WvBridge, BaseAddressCarriesThePortAndTheBridgeId)
{
    BridgeOnFake<WvNative> s;
    // The name is the first path piece of the base address, and its fixed form of 32 upper-case
    // hex digits needs no escaping there.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(s.bridge->name()).hasMatch());
    s.view().fireScriptMessage(startMessage("#zorBridgeManager/start"));
    const QString script = s.view().evaluations.value(0).script;
    const QString prefix = "zorBridgeManager._onStarCallBack(";
    ASSERT_TRUE(script.startsWith(prefix));
    // Cuts the argument out of the call: mid() skips the prefix, and the extra 1 in the length
    // drops the closing parenthesis.
    const QJsonArray arg = Int21h::jsonDecode(script.mid(prefix.size(), script.size() - prefix.size() - 1)).toArray();
    ASSERT_EQ(arg.size(), 2);
    EXPECT_EQ(arg[1].toString(), s.baseUrl());
    EXPECT_TRUE(arg[1].toString().endsWith(s.bridge->name() + "/"));
}

TEST(WvBridge, StartedIsSentAfterTwoHundredMillisecondsOncePerStart)
{
    BridgeOnFake<WvNative> s;
    QList<QJsonValue> payloads;
    QList<qint64> at;
    QElapsedTimer clock;
    // The event's argument is the rq value of the start it belongs to, which lets the test match
    // each event to its message.
    s.bridge->addEventListener(WvAbstractBridge::STARTED, s.bridge, [&](platform::Event &e) {
        payloads << static_cast<CustomEvent &>(e).args().value<QJsonValue>();
        at << clock.elapsed();
    });
    clock.start();
    // Both starts are handled before the event loop runs again, so the second arrives while the
    // first event is still waiting. Neither may cancel or merge with the other.
    s.view().fireScriptMessage(startMessage("#zorBridgeManager/start", QJsonObject{{"page", "a"}}));
    s.view().fireScriptMessage(startMessage("#zorBridgeManager/start", QJsonObject{{"page", "b"}}));
    EXPECT_TRUE(payloads.isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return payloads.size() == 2; }));
    // Waits longer than the 200 ms delay once more, so that a repeated event would show up as a
    // third payload.
    testsupport::spinFor(250);
    ASSERT_EQ(payloads.size(), 2);
    EXPECT_EQ(payloads[0], (QJsonObject{{"page", "a"}}));
    EXPECT_EQ(payloads[1], (QJsonObject{{"page", "b"}}));
    EXPECT_GE(at[0], 200);
    EXPECT_EQ(s.view().evaluations.size(), 2);
}

// Built by hand instead of with BridgeOnFake, whose constructor already reports a page and would
// hide the state before the first load.
TEST(WvBridge, StartedFollowsPageLoadsAndStarts)
{
    FakeWebViewBackend backend;
    platform::Stage stage(QSize(100, 100));
    auto *host = new WvNative();
    stage.addChild(host);
    host->create();
    IWvBridge *bridge = host->bridge();
    EXPECT_TRUE(bridge->started()); // nothing loaded yet

    FakeWebView &view = *backend.last();
    view.fireLocationChange("file:///www/index.html");
    EXPECT_FALSE(bridge->started());
    view.fireScriptMessage(startMessage("#zorBridgeManager/start"));
    EXPECT_TRUE(bridge->started());
    view.fireLocationChange("file:///www/index.html#top"); // a fragment change too
    EXPECT_FALSE(bridge->started());
    view.fireScriptMessage(startMessage("#zorBridgeManager/start"));
    EXPECT_TRUE(bridge->started());
    // Only the part from the last # on is cut, so a#b#c gives a#b and not a.
    EXPECT_EQ(WvAbstractBridge::removeFragment("a#b#c"), "a#b");
    EXPECT_EQ(WvAbstractBridge::removeFragment("abc"), "abc");
}

TEST(WvBridge, RemoteCallsGetTheResponseOfTheirCallIdOnce)
{
    BridgeOnFake<WvNative> s;
    QList<QJsonValue> results;
    // The doubled and outer slashes show that the uri is passed on unchanged while service and
    // action are taken from its non-empty pieces, svc and act.
    s.bridge->remoteCallSynch("/svc//act/", QJsonObject{{"a", 1}}, [&](const QJsonValue &v) { results << v; });
    ASSERT_EQ(s.view().evaluations.size(), 1);
    const QString script = s.view().evaluations[0].script;
    const QString prefix = "zorBridgeManager._localSinchCall(";
    ASSERT_TRUE(script.startsWith(prefix));
    const QJsonObject call =
        Int21h::jsonDecode(script.mid(prefix.size(), script.size() - prefix.size() - 1)).toObject();
    EXPECT_EQ(call["uri"], "/svc//act/");
    EXPECT_EQ(call["service"], "svc");
    EXPECT_EQ(call["action"], "act");
    EXPECT_EQ(call["rq"], (QJsonObject{{"a", 1}}));
    // The id is what ties a later result to its callback. It is read from the script here because
    // the caller never gets it.
    EXPECT_EQ(call["callid"].toString().size(), 32);

    // Results of other scripts, unknown ids and unreadable results change nothing.
    s.bridge->callJavascriptFunction("f", QJsonArray{1, 2});
    // Index 1 is the plain function call just made. Its result handler is used below to feed in
    // null, an id that was never issued and unreadable text.
    EXPECT_EQ(s.view().evaluations[1].script, "f(" + Int21h::jsonEncode(QJsonArray{1, 2}) + ")");
    s.view().evaluations[1].result(QJsonValue());
    s.view().evaluations[1].result(QJsonObject{{"callid", "0000"}, {"rs", 5}});
    s.view().evaluations[1].result("not json");
    EXPECT_TRUE(results.isEmpty());

    // The component may hand back the record or its JSON text.
    const QJsonObject response{{"callid", call["callid"]}, {"rs", "ok"}};
    // The first delivery uses up the call id. The second carries the same id as a record and finds
    // no callback left, so "ok" is listed once.
    s.view().evaluations[0].result(Int21h::jsonEncode(response));
    s.view().evaluations[0].result(response);
    EXPECT_EQ(results, (QList<QJsonValue>{"ok"}));
}

TEST(WvBridge, RemoteCallWithoutCallbackStillCallsThePageAndWithoutViewAnswersNull)
{
    BridgeOnFake<WvNative> s;
    // An empty callback is allowed, and the script must still go to the page for its effect there.
    s.bridge->remoteCallSynch("a/b", QJsonValue(), {});
    EXPECT_EQ(s.view().evaluations.size(), 1);

    s.host->dispose(false);
    QList<QJsonValue> results;
    // With the view gone there is nobody to ask, so the callback gets null before remoteCallSynch
    // returns. No waiting is needed before the check.
    s.bridge->remoteCallSynch("a/b", 1, [&](const QJsonValue &v) { results << v; });
    EXPECT_EQ(results, (QList<QJsonValue>{QJsonValue()}));
}

TEST(WvBridge, BuiltinCancelsNavigationsToItsPrefixesAndReadsThem)
{
    BridgeOnFake<WvBuiltin> s;
    const QString message = WvBuiltinBridge::messagePrefix();
    const QString response = WvBuiltinBridge::responsePrefix();
    ASSERT_TRUE(message.startsWith("http://"));
    ASSERT_TRUE(response.startsWith("http://"));
    ASSERT_NE(message, response);

    struct Case {
        QString location;
        bool cancelled;
    };
    // The prefix alone decides whether a navigation is cancelled. A missing query, a broken escape
    // or a JSON value of the wrong shape is still cancelled, just without any effect.
    const Case cases[] = {
        {message + "?q=%zz", true},
        {message + "nothing", true},
        {message + "?q=" + encoded("[1]"), true},
        {response + "?q=" + encoded("{\"callid\":\"x\"}"), true},
        {"http://example.org/?q=1", false},
        {"file:///www/other.html", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.view().fireLocationChanging(c.location), c.cancelled) << c.location.toStdString();
    // None of the cases above is a valid start, so nothing may have been sent to the page so far.
    EXPECT_TRUE(s.view().loadedUrls.isEmpty());

    EXPECT_TRUE(s.view().fireLocationChanging(message + "?q=" + encoded(startMessage("#zorBridgeManager/start"))));
    ASSERT_EQ(s.view().loadedUrls.size(), 1);
    // This kind of host runs scripts by loading javascript: addresses, so they are found in
    // loadedUrls and not in evaluations.
    EXPECT_TRUE(s.view().loadedUrls[0].startsWith("javascript:zorBridgeManager._onStarCallBack(["));
    EXPECT_TRUE(s.bridge->started());

    QList<QJsonValue> results;
    s.bridge->remoteCallSynch("s/a", QJsonValue(), [&](const QJsonValue &v) { results << v; });
    // Strips the javascript: call up to its argument; chopped(1) below then removes the closing
    // parenthesis, leaving the JSON record with the call id.
    const QString script = s.view().loadedUrls.last().mid(QString("javascript:zorBridgeManager._localSinchCall(").size());
    const QString callid = Int21h::jsonDecode(script.chopped(1)).toObject()["callid"].toString();
    const QString answer = Int21h::jsonEncode(QJsonObject{{"callid", callid}, {"rs", QJsonArray{1}}}, true);
    EXPECT_TRUE(s.view().fireLocationChanging(response + "?q=" + encoded(answer)));
    // The repeated answer is still cancelled as a navigation, but its id has been used up, so the
    // callback does not run again.
    EXPECT_TRUE(s.view().fireLocationChanging(response + "?q=" + encoded(answer)));
    EXPECT_EQ(results, (QList<QJsonValue>{QJsonArray{1}}));
}

TEST(WvBridge, ServiceRequestsReachOnlyDeclaredOperations)
{
    BridgeOnFake<WvNative> s;
    const QJsonObject rq{{"hello", "world"}};
    struct Case {
        QString action;
        bool success;
        QJsonValue value;
    };
    // getStartupData is a real method of the service, yet a request cannot reach it. A query is
    // not split off either, so hello?x=1 is simply an unknown action.
    const Case cases[] = {
        {"hello", true, rq},
        {"getStartupData", false, {}},
        {"nothing", false, {}},
        {"hello?x=1", false, {}},
        {QString(), false, {}},
    };
    for (const Case &c : cases) {
        const Reply r = request(*s.bridge, "default", c.action, rq);
        // An unknown action is still answered, as a failure: the service has a handler, so this is
        // not the 404 case.
        EXPECT_TRUE(r.answered) << c.action.toStdString();
        EXPECT_EQ(r.success, c.success) << c.action.toStdString();
        EXPECT_EQ(r.value, c.value) << c.action.toStdString();
    }
    EXPECT_EQ(s.service->bridge(), s.bridge);
}

TEST(WvBridge, DefaultServiceReplacementAndFullDisposalUnregister)
{
    BridgeOnFake<WvNative> s;
    // The name given here is the service part of the registration, so this service answers under
    // "other" and the key for "default" becomes free.
    auto second = std::make_shared<WvServiceDefault>(QStringLiteral("other"));
    s.bridge->setDefaultService(second);
    EXPECT_EQ(s.service->bridge(), nullptr);
    EXPECT_FALSE(request(*s.bridge, "default", "hello", 1).answered); // no handler: 404
    EXPECT_TRUE(request(*s.bridge, "other", "hello", 1).success);

    s.host->dispose(false); // services stay registered
    EXPECT_TRUE(request(*s.bridge, "other", "hello", 1).success);
    // Full disposal has to work after the partial one above, and it is what takes the service off
    // the server.
    s.host->dispose(true);
    EXPECT_FALSE(request(*s.bridge, "other", "hello", 1).answered);
    EXPECT_EQ(second->bridge(), s.bridge); // the link stays
}
