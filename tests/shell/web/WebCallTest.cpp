/*
 * Runs web calls against a test HTTP server and checks both ends: the request as the server
 * recorded it, and the result as the call and its completion event report it. A test usually
 * registers answers by path, builds the call, attaches a listener, sends, and then waits, because
 * completion arrives later through the event loop. The listener has to be attached before the
 * wait, and results are read only once the event is in. Where a test must show that something does
 * not happen, such as a second request or a late event, it keeps the loop running for a fixed time
 * before it counts.
 */
#include "event/WebCallEvent.h"
#include "web/WebCall.h"

#include "JSON2.h"
#include "platform/events/ProgressEvent.h"
#include "support/LoopHelpers.h"
#include "support/TestHttpServer.h"
#include "support/ContentCoding.h"
#include "support/Ports.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using testsupport::HttpAnswer;
using testsupport::TestHttpServer;
using testsupport::waitUntil;

namespace {

// Collects the completion events of a call.
struct Events : QObject {
    // Holds copies in order of arrival, so a test can still read an event after its dispatch has
    // ended. A reference to an element lasts only until the next event is added or the vector is
    // cleared.
    std::vector<WebCallEvent> received;
    explicit Events(WebCall &call)
    {
        // The handler writes through the captured this, so the collector must stay alive and in
        // place while completions can still be dispatched to it.
        call.addEventListener(WebCallEvent::LOAD_COMPLETED, this,
                              [this](platform::Event &e) { received.push_back(static_cast<WebCallEvent &>(e)); });
    }
    // Returns at once when an event is already stored, so a test that sends again must clear
    // received first or it would read the previous result.
    bool waitOne() { return waitUntil([&] { return !received.empty(); }); }
};

// Gives the position of the first header with this name, ignoring case, or -1 when there is none.
// Positions let tests compare the order of headers as well as their presence.
qsizetype headerIndex(const testsupport::HttpRequestRecord &r, const QByteArray &name)
{
    for (qsizetype i = 0; i < r.headers.size(); ++i) {
        if (r.headers[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A body in the "deflate" content coding (a zlib stream).
QByteArray deflated(const QByteArray &body)
{
    // qCompress puts a four-byte length in front of the zlib stream. That prefix is Qt's own and
    // not part of the content coding, so it is cut off.
    return qCompress(body).mid(4);
}

} // namespace

TEST(WebCallTest, ConstructorAppendsVariablesToTheAddress)
{
    const QJsonObject x{{"x", 1}};
    EXPECT_EQ(WebCall("a/b", x).Url(), "a/b?x=1");
    // The address already has a query, so the variables are joined with "&" instead of a second
    // "?".
    EXPECT_EQ(WebCall("a/b?y=2", x).Url(), "a/b?y=2&x=1");
    // An empty object leaves the address untouched, without a trailing "?".
    EXPECT_EQ(WebCall("a/b", {}).Url(), "a/b");
    // QJsonObject keeps its keys sorted, so n comes before t although t is written first. Null
    // becomes an empty value, and the space and "&" inside "x y&z" are escaped to %20 and %26.
    EXPECT_EQ(WebCall("a/b", {{"t", "x y&z"}, {"n", QJsonValue::Null}}).Url(), "a/b?n=&t=x%20y%26z");
}

TEST(WebCallTest, GetWithVariablesAddsOneSeparator)
{
    TestHttpServer server;
    struct Case {
        QString address;
        // The call's own address after the send: it gains the separator but not the variables,
        // which show up only in the request target. "/q?y=2" becomes "/q?y=2&", while "/q?y=2&"
        // already ends in a separator and stays as it is.
        QString urlAfter;
        QByteArray target;
    } cases[] = {
        {"/q", "/q?", "/q?x=1"},
        {"/q?y=2&", "/q?y=2&", "/q?y=2&x=1"},
        {"/q?y=2", "/q?y=2&", "/q?y=2&x=1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        WebCall call(server.url(c.address));
        Events events(call);
        call.doGet({{"x", 1}});
        // Checked before waiting, because the address changes within doGet itself and not on
        // completion.
        EXPECT_EQ(call.Url(), server.url(c.urlAfter));
        ASSERT_TRUE(events.waitOne());
        EXPECT_EQ(server.requests().last().target, c.target);
    }
}

TEST(WebCallTest, FormBodyEncodingAndHeaderOrder)
{
    TestHttpServer server;
    server.answer("/f", HttpAnswer::body("ok"));
    WebCall call(server.url("/f"));
    call.setDisableCache(true);
    call.setHeaders({{"X-Extra", "v 1"}});
    Events events(call);
    // The value of c covers both sides of the escaping rule: the UTF-8 bytes C3 A9, "&" and "="
    // become %C3%A9%26%3D, while -_.!~*'() go through unchanged. Null is sent as "b=", and the
    // number 2.5 as its plain text.
    call.doPostVariables({{"a", "x y"}, {"b", QJsonValue::Null}, {"c", "\xc3\xa9&=-_.!~*'()"}, {"d", 2.5}});
    ASSERT_TRUE(events.waitOne());
    const auto &r = server.requests().last();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, "a=x%20y&b=&c=%C3%A9%26%3D-_.!~*'()&d=2.5");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded;charset=utf-8");
    EXPECT_EQ(r.header("Cache-Control"), "no-cache");
    EXPECT_EQ(r.header("X-Extra"), "v 1");
    // A missing header would give -1 and satisfy this comparison, so the order check relies on the
    // value checks above to prove that the headers are there.
    EXPECT_LT(headerIndex(r, "Cache-Control"), headerIndex(r, "Content-Type"));
    EXPECT_LT(headerIndex(r, "Content-Type"), headerIndex(r, "X-Extra"));
}

TEST(WebCallTest, BodyKindsMethodsAndContentTypes)
{
    TestHttpServer server;
    QDomDocument doc;
    doc.setContent(QStringLiteral("<a x=\"1\"/>"));
    const QJsonObject json{{"k", QJsonArray{1, "two"}}};
    struct Case {
        const char *name;
        std::function<void(WebCall &)> send;
        QByteArray method;
        QByteArray body;
        QByteArray contentType; // null: none sent
        // Left null, it lets the body kind choose the Content-Type. A value here wins over the
        // kind, and is sent even when there is no body or the method is GET.
        QString explicitType = {};
    } cases[] = {
        {"text", [](WebCall &c) { c.doPostText(QString::fromUtf8("h\xc3\xa9llo")); }, "POST", "h\xc3\xa9llo",
         "text/plain;charset=utf-8"},
        {"xml text", [](WebCall &c) { c.doPostXML(QStringLiteral("<r/>")); }, "POST", "<r/>", "text/xml;charset=utf-8"},
        {"xml document", [doc](WebCall &c) { c.doPostXML(doc); }, "POST", doc.toString().toUtf8(),
         "text/xml;charset=utf-8"},
        {"json", [json](WebCall &c) { c.doPostJSON(json); }, "POST", JSON2::stringify(json).toUtf8(),
         "application/json;charset=utf-8"},
        {"binary", [](WebCall &c) { c.doPostBinary(QByteArray("\x00\x01\xff", 3)); }, "POST",
         QByteArray("\x00\x01\xff", 3), "application/octet-stream"},
        {"put text", [](WebCall &c) { c.doPut(QStringLiteral("p"), WebCall::REQUEST_TYPE_TEXT); }, "PUT", "p",
         "text/plain;charset=utf-8"},
        {"delete variables", [](WebCall &c) { c.doDelete(QJsonObject{{"id", "7"}}); }, "DELETE", "id=7",
         "application/x-www-form-urlencoded;charset=utf-8"},
        {"empty kind is variables", [](WebCall &c) { c.doPost(QJsonObject{{"a", "1"}}, ""); }, "POST", "a=1",
         "application/x-www-form-urlencoded;charset=utf-8"},
        {"null body", [](WebCall &c) { c.doPost(QVariant()); }, "POST", "", {}},
        {"null body, explicit type", [](WebCall &c) { c.doPostText(QString()); }, "POST", "", "app/x",
         "app/x"},
        {"unknown kind", [](WebCall &c) { c.doPost(QStringLiteral("zz"), "OTHER"); }, "POST", "", {}},
        {"explicit type on get", [](WebCall &c) { c.doGet(); }, "GET", "", "app/y", "app/y"},
        {"explicit type replaces the kind's", [](WebCall &c) { c.doPostJSON(QJsonValue(3)); }, "POST", "3",
         "app/z", "app/z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WebCall call(server.url("/k"));
        // Called for each case, also with a null string, which must leave the kind's own type in
        // force.
        call.setContentType(c.explicitType);
        Events events(call);
        c.send(call);
        ASSERT_TRUE(events.waitOne());
        const auto &r = server.requests().last();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(call.method(), QString::fromLatin1(c.method));
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.header("Content-Type"), c.contentType);
        // A null QByteArray compares equal to an empty one, so the value check cannot tell a
        // missing header from an empty one. The index can.
        EXPECT_EQ(headerIndex(r, "Content-Type") >= 0, !c.contentType.isNull()) << "one Content-Type at most";
    }
}

TEST(WebCallTest, ResponseKindsAndReaders)
{
    TestHttpServer server;
    server.answer("/j", HttpAnswer::body("{\"a\": [1, 2]}", 200, "application/json"));
    server.answer("/x", HttpAnswer::body("<r><i/></r>", 200, "text/xml"));
    server.answer("/n", HttpAnswer::body("not json <", 200));
    server.answer("/e", HttpAnswer::body("", 200));

    WebCall j(server.url("/j"));
    Events je(j);
    // The third argument is the caller's own data. It travels with the call and comes back through
    // EventData().
    j.doGet({}, WebCall::RESPONSE_TYPE_JSON, QStringLiteral("mine"));
    ASSERT_TRUE(je.waitOne());
    // Refers into the collector's vector and is used until the end of the test, so this call must
    // not complete a second time in between.
    const WebCallEvent &e = je.received.front();
    EXPECT_TRUE(e.Success());
    EXPECT_EQ(e.WebCall(), &j);
    EXPECT_EQ(e.EventData().toString(), "mine");
    EXPECT_EQ(e.ResponseType(), "JSON");
    // A JSON response is kept as text. Parsing happens in ResponseAsJSON, which is why Response()
    // still holds a QString here.
    EXPECT_EQ(e.Response().metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(e.ResponseAsJSON(), QJsonValue(QJsonObject{{"a", QJsonArray{1, 2}}}));
    EXPECT_TRUE(e.ResponseAsBinary().isNull());
    EXPECT_EQ(e.httpStatus(), 200);
    EXPECT_EQ(e.getResponseHeaderValue("Content-Type"), "application/json");
    // Response header names are matched exactly, including case: "Content-Type" is found and
    // "content-type" is not.
    EXPECT_TRUE(e.getResponseHeaderValue("content-type").isNull());
    const WebCallEvent copy = e; // the platform copies events it forwards
    EXPECT_EQ(copy.WebCall(), &j);
    EXPECT_EQ(copy.httpStatus(), 200);
    EXPECT_EQ(copy.EventData().toString(), "mine");

    WebCall x(server.url("/x"));
    Events xe(x);
    // An empty response kind falls back to TEXT, and the XML reader still works on that text.
    x.doGet({}, "");
    ASSERT_TRUE(xe.waitOne());
    EXPECT_EQ(x.ResponseType(), "TEXT");
    EXPECT_EQ(xe.received.front().ResponseAsXML().documentElement().firstChildElement().tagName(), "i");

    WebCall b(server.url("/n"));
    Events be(b);
    // The body is neither JSON nor XML. The binary and text readers return it as it is, while the
    // parsing readers give null instead of failing the call.
    b.doGet({}, WebCall::RESPONSE_TYPE_BINARY);
    ASSERT_TRUE(be.waitOne());
    EXPECT_EQ(b.Response().toByteArray(), "not json <");
    EXPECT_EQ(b.ResponseAsBinary(), "not json <");
    EXPECT_EQ(b.ResponseAsText(), "not json <");
    EXPECT_TRUE(be.received.front().ResponseAsJSON().isNull());
    EXPECT_TRUE(be.received.front().ResponseAsXML().isNull());
    // Receives the reason for the parse failure, which the null document alone does not convey.
    QString why;
    EXPECT_TRUE(b.ResponseAsXML(&why).isNull());
    EXPECT_FALSE(why.isEmpty());

    WebCall empty(server.url("/e"));
    Events ee(empty);
    empty.doGet();
    ASSERT_TRUE(ee.waitOne());
    EXPECT_TRUE(empty.Success());
    // An empty body that arrived gives an empty but non-null string. Null is what a failed or
    // disposed call returns, so callers can tell the two apart.
    EXPECT_FALSE(empty.ResponseAsText().isNull());
    EXPECT_TRUE(empty.ResponseAsText().isEmpty());

    // The event reads its result through the call, so disposing the call also changes what the
    // stored event reports: Success() was true above and is false from here on.
    j.dispose();
    EXPECT_FALSE(e.Success());
    EXPECT_TRUE(j.Response().isNull());
    EXPECT_TRUE(j.ResponseAsText().isNull());
    EXPECT_TRUE(j.ResponseAsJSON().isNull());
    EXPECT_TRUE(e.ResponseAsText().isNull());
    EXPECT_TRUE(j.EventData().isNull());
    EXPECT_FALSE(j.statusReport().has_value());
}

TEST(WebCallTest, HttpErrorStatusStillCompletes)
{
    TestHttpServer server;
    server.answer("/missing", HttpAnswer::body("gone", 404).header("X-Why", "none"));
    server.answer("/boom", HttpAnswer::body("oops", 500));
    server.answer("/none", HttpAnswer(204).contentLength(5)); // no body, whatever the length says
    for (const auto &[path, status] : {std::pair{"/missing", 404}, std::pair{"/boom", 500}, std::pair{"/none", 204}}) {
        WebCall call(server.url(path));
        Events events(call);
        call.doGet();
        ASSERT_TRUE(events.waitOne());
        const WebCallEvent &e = events.received.front();
        // Success means that the transfer completed, not that the status is a good one. Callers
        // have to look at httpStatus() to notice a 404 or 500.
        EXPECT_TRUE(e.Success());
        EXPECT_EQ(e.httpStatus(), status);
        EXPECT_EQ(e.ResponseAsText(), status == 404 ? "gone" : status == 500 ? "oops" : "");
        ASSERT_TRUE(e.responseHeaders().has_value());
    }
}

TEST(WebCallTest, TransportFailuresGiveNoStatusAndNoBody)
{
    TestHttpServer server;
    server.answer("/drop", HttpAnswer(200).drop());
    // Promises 100 bytes, sends three and then closes, so the status line and headers arrive but
    // the body cannot complete.
    server.answer("/half", HttpAnswer(200).contentLength(100).chunk("abc").pause(100).drop());
    const QString refused = testsupport::refusedAddress(QStringLiteral("/x"));
    for (const QString &address : {server.url("/drop"), refused}) {
        SCOPED_TRACE(address.toStdString());
        WebCall call(address);
        Events events(call);
        call.doGet({}, WebCall::RESPONSE_TYPE_BINARY);
        ASSERT_TRUE(events.waitOne());
        const WebCallEvent &e = events.received.front();
        EXPECT_FALSE(e.Success());
        // Without a response head there is no status to report: -1 stands for that, and the
        // headers are an empty optional, not an empty list.
        EXPECT_EQ(e.httpStatus(), -1);
        EXPECT_FALSE(e.responseHeaders().has_value());
        EXPECT_TRUE(e.getResponseHeaderValue("Content-Length").isNull());
        EXPECT_TRUE(call.Response().isNull());
        EXPECT_TRUE(call.ResponseAsBinary().isNull());
        EXPECT_TRUE(call.ResponseAsText().isNull());
    }
    // Dropped in the middle of the body: the head arrived, the transfer did not complete.
    WebCall half(server.url("/half"));
    Events he(half);
    half.doGet();
    ASSERT_TRUE(he.waitOne());
    EXPECT_FALSE(he.received.front().Success());
    // The status is kept from the head that did arrive, so a status of 200 does not imply success.
    // The three bytes received are not handed out as text.
    EXPECT_EQ(he.received.front().httpStatus(), 200);
    EXPECT_TRUE(half.ResponseAsText().isNull());
}

TEST(WebCallTest, AnEncodedBodyIsDecodedWhenWholeAndFailsWhenCut)
{
    // Unencoded bodies are asked for; a server may send a coded one all the same.
    const QByteArray body = QByteArray(200000, 'z') + "end";
    const QByteArray gzip = testsupport::gzipped(body);
    const QByteArray zlib = deflated(body);
    // mid(2) removes the two-byte zlib header and chopped(4) the four-byte checksum at the end,
    // which leaves the bare deflate data.
    const QByteArray raw = zlib.mid(2).chopped(4); // "deflate" sent without its zlib wrapper
    TestHttpServer server;
    const struct {
        const char *path;
        HttpAnswer answer;
        // Decides all the expectations on the result: success, the full body and no failure text,
        // or else failure, no bytes and a reason. The failing cases differ in cause: a cut
        // transfer, an incomplete or damaged stream, and a coding that is not decoded.
        bool whole;
    } cases[] = {
        {"/gzip", HttpAnswer(200).header("Content-Encoding", "gzip").chunk(gzip.left(1000)).pause(20).chunk(gzip.mid(1000)), true},
        {"/x-gzip", HttpAnswer(200).header("Content-Encoding", "x-gzip").chunk(gzip), true},
        {"/deflate", HttpAnswer(200).header("Content-Encoding", "deflate").chunk(zlib), true},
        {"/raw-deflate", HttpAnswer(200).header("Content-Encoding", "deflate").chunk(raw), true},
        {"/gzip-cut",
         HttpAnswer(200).header("Content-Encoding", "gzip").contentLength(gzip.size()).chunk(gzip.left(gzip.size() / 2)).pause(50).drop(),
         false},
        // The length matches, but the stream does not end.
        {"/gzip-short", HttpAnswer(200).header("Content-Encoding", "gzip").chunk(gzip.left(gzip.size() / 2)), false},
        {"/gzip-damaged", HttpAnswer(200).header("Content-Encoding", "gzip").chunk("not gzip at all"), false},
        {"/br", HttpAnswer(200).header("Content-Encoding", "br").chunk("whatever"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        server.answer(c.path, c.answer);
        WebCall call(server.url(c.path));
        Events events(call);
        call.doGet({}, WebCall::RESPONSE_TYPE_BINARY);
        ASSERT_TRUE(events.waitOne());
        EXPECT_EQ(events.received.front().Success(), c.whole) << call.failure().toStdString();
        EXPECT_EQ(call.ResponseAsBinary(), c.whole ? body : QByteArray());
        EXPECT_EQ(call.failure().isEmpty(), c.whole) << call.failure().toStdString();
        // The request asks for an unencoded body, so these cases are answers that ignore what was
        // asked.
        EXPECT_EQ(server.requests().last().header("Accept-Encoding"), "identity");
    }
}

TEST(WebCallTest, OneSendIsOneRequestWhenTheConnectionDrops)
{
    // The connection closes after the request arrived: at once, or on a
    // kept-alive connection that served the request before.
    const struct {
        const char *name;
        // Served one per send, the last one being the drop. For the reused connection, send 1 gets
        // "ok" and send 2 meets the close.
        QList<HttpAnswer> answers;
    } cases[] = {
        {"fresh connection", {HttpAnswer(200).drop()}},
        {"reused connection", {HttpAnswer::body("ok"), HttpAnswer(200).drop()}},
    };
    for (const auto &c : cases) {
        for (const QString method : {"GET", "POST", "PUT", "DELETE", "DELETE without a body"}) {
            SCOPED_TRACE(std::string(c.name) + " " + method.toStdString());
            // A new server for each method keeps the request count and the queued answers of one
            // round out of the next.
            TestHttpServer server;
            for (const HttpAnswer &a : c.answers)
                server.answer("/p", a);
            WebCall call(server.url("/p"));
            Events events(call);
            for (int send = 1; send <= int(c.answers.size()); ++send) {
                // Drops the event of the previous send. Otherwise waitOne would return at once,
                // and the checks after the loop would see the earlier success.
                events.received.clear();
                if (method == "GET")
                    call.doGet();
                else if (method == "POST")
                    call.doPostText("body");
                else if (method == "PUT")
                    call.doPut("body", WebCall::REQUEST_TYPE_TEXT);
                else if (method == "DELETE")
                    call.doDelete("body", WebCall::REQUEST_TYPE_TEXT);
                else
                    call.doDelete(QVariant());
                ASSERT_TRUE(events.waitOne());
            }
            EXPECT_FALSE(events.received.front().Success());
            // What happened, not the client's error name.
            EXPECT_TRUE(call.failure().startsWith("the connection")) << call.failure().toStdString();
            // A repeated request would reach the server only after the failure was reported, so
            // the loop runs on before the requests are counted.
            testsupport::spinFor(200);
            EXPECT_EQ(server.count("/p"), c.answers.size());
            const bool withBody = method == "POST" || method == "PUT" || method == "DELETE";
            EXPECT_EQ(server.requests().last().body, withBody ? "body" : "");
            // For "DELETE without a body" the space is at 6, which leaves "DELETE". For the plain
            // names indexOf gives -1, and left(-1) returns the whole string.
            EXPECT_EQ(server.requests().last().method, method.left(method.indexOf(' ')).toLatin1());
        }
    }
}

TEST(WebCallTest, IdleTimeoutWaitsTheFullTime)
{
    TestHttpServer server;
    // Sends two of ten promised bytes and then nothing more, so the call can end only through its
    // time-out.
    server.answer("/stall", HttpAnswer(200).contentLength(10).chunk("ab").stall());
    constexpr int kIdleMs = 1000;
    // Several at once: a coarse timer fires early for some of them.
    std::vector<std::unique_ptr<WebCall>> calls;
    // -1 marks a call that has not ended. The vector has its final size from the start, since the
    // listeners write into it by index.
    std::vector<qint64> ended(4, -1);
    QElapsedTimer clock;
    clock.start();
    for (size_t i = 0; i < ended.size(); ++i) {
        calls.push_back(std::make_unique<WebCall>(server.url("/stall")));
        calls.back()->setTimeout(kIdleMs);
        // The index is captured by value because the loop variable is gone when the listener runs.
        // The calls sit behind unique_ptr, so their addresses hold while the vector grows.
        calls.back()->addEventListener(WebCallEvent::LOAD_COMPLETED, calls.back().get(),
                                       [&, i](platform::Event &) { ended[i] = clock.elapsed(); });
        calls.back()->doGet();
    }
    ASSERT_TRUE(waitUntil([&] { return std::count(ended.begin(), ended.end(), -1) == 0; }, 10000));
    for (size_t i = 0; i < ended.size(); ++i) {
        // The clock started before the first send, so each figure is at least that call's own
        // waiting time. A value below 1000 therefore proves that a timer fired early.
        EXPECT_GE(ended[i], kIdleMs) << i;
        EXPECT_FALSE(calls[i]->Success());
        EXPECT_FALSE(calls[i]->failure().isEmpty());
    }
}

TEST(WebCallTest, IdleTimeoutCutsAStallButNotASteadyBody)
{
    TestHttpServer server;
    server.answer("/stall", HttpAnswer(200).contentLength(10).chunk("ab").stall());
    HttpAnswer steady(200);
    for (int i = 0; i < 8; ++i)
        steady.chunk(QByteArray(1, char('a' + i))).pause(150);
    server.answer("/steady", steady);

    WebCall stall(server.url("/stall"));
    stall.setTimeout(400);
    Events se(stall);
    QElapsedTimer clock;
    clock.start();
    stall.doGet();
    ASSERT_TRUE(se.waitOne());
    EXPECT_FALSE(se.received.front().Success());
    EXPECT_GE(clock.elapsed(), 350); // the client's timers are coarse (5%)

    WebCall slow(server.url("/steady"));
    // The limit applies to the gap between bytes, not to the whole transfer. Eight bytes with
    // pauses of 150 take about 1200 in total, twice the limit, yet no single gap comes near 600.
    slow.setTimeout(600);
    Events sl(slow);
    clock.restart();
    slow.doGet();
    ASSERT_TRUE(sl.waitOne());
    EXPECT_TRUE(sl.received.front().Success());
    EXPECT_EQ(slow.ResponseAsText(), "abcdefgh");
    EXPECT_GT(clock.elapsed(), 600) << "the body took longer than the idle time-out";
}

TEST(WebCallTest, RedirectFollowing)
{
    TestHttpServer server;
    server.answer("/from", HttpAnswer::redirect("/to"));
    // A temporary redirect keeps the method (and the request's empty body).
    server.answer("/from307", HttpAnswer::redirect("/to", 307));
    server.answer("/to", HttpAnswer::body("arrived"));
    struct Case {
        const char *from;
        // Both -1 and 1 follow the redirect, and the status is then that of the target. With 0 the
        // redirect itself is the final answer: the call succeeds with status 302 and an empty
        // text.
        int follow;
        int status;
        QString text;
    } cases[] = {{"/from", -1, 200, "arrived"},
                 {"/from", 1, 200, "arrived"},
                 {"/from", 0, 302, ""},
                 {"/from307", -1, 200, "arrived"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.follow));
        WebCall call(server.url(c.from));
        call.setFollowRedirects(c.follow);
        Events events(call);
        call.doGet();
        ASSERT_TRUE(events.waitOne());
        EXPECT_TRUE(call.Success()) << call.failure().toStdString();
        EXPECT_EQ(events.received.front().httpStatus(), c.status);
        EXPECT_EQ(call.ResponseAsText(), c.text);
    }
    // The request a redirect makes is one request too: its dropped
    // connection is not tried again.
    server.answer("/toDrop", HttpAnswer::redirect("/drop", 307));
    server.answer("/drop", HttpAnswer(200).drop());
    WebCall call(server.url("/toDrop"));
    Events events(call);
    call.doGet();
    ASSERT_TRUE(events.waitOne());
    EXPECT_FALSE(call.Success());
    testsupport::spinFor(200);
    EXPECT_EQ(server.count("/drop"), 1);
}

TEST(WebCallTest, SecondSendAbandonsTheFirstWithoutAnEvent)
{
    TestHttpServer server;
    // The two answers for this path are served in the order they were added, so the first request
    // gets the slow one.
    server.answer("/slow", HttpAnswer(200).pause(300).chunk("first"));
    server.answer("/slow", HttpAnswer::body("second"));
    WebCall call(server.url("/slow"));
    Events events(call);
    call.doGet({}, "TEXT", 1);
    // The first request must have reached the server before the second send. Otherwise it might
    // never take the slow answer, and the second call would get it instead.
    ASSERT_TRUE(waitUntil([&] { return server.count("/slow") == 1; }));
    call.doGet({}, "TEXT", 2);
    ASSERT_TRUE(events.waitOne());
    // Outlasts the pause of the slow answer, so a late result of the abandoned request would turn
    // up as a second event.
    testsupport::spinFor(500);
    ASSERT_EQ(events.received.size(), 1u);
    EXPECT_EQ(events.received.front().EventData().toInt(), 2);
    EXPECT_EQ(call.ResponseAsText(), "second");
}

namespace {
// Collects the warnings of Qt while alive.
struct QtWarnings {
    // Static because a Qt message handler is a plain function without an object. Instances share
    // this list, and constructing one empties it.
    static inline QStringList lines;
    QtMessageHandler previous;
    QtWarnings() : previous(qInstallMessageHandler(&collect)) { lines.clear(); }
    ~QtWarnings() { qInstallMessageHandler(previous); }
    // Keeps warnings and swallows other messages. Nothing is passed on to the previous handler
    // while this one is installed.
    static void collect(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg)
            lines << text;
    }
};
} // namespace

TEST(WebCallTest, DisposedAtOnceWhateverTheAddressWithoutTheClientsComplaints)
{
    TestHttpServer server;
    server.answer("/slow", HttpAnswer(200).stall());
    QtWarnings warnings;
    for (const QString &address : {server.url("/slow"), QString("relative/path"), QString("nosuchscheme://x/y"),
                                   QString("data:text/plain,abc")}) {
        SCOPED_TRACE(address.toStdString());
        WebCall call(address);
        Events events(call);
        call.doGet();
        // Follows the send directly, before the event loop has run, so a failure or result that is
        // still queued must be dropped as well.
        call.dispose(false);
        testsupport::spinFor(50);
        EXPECT_TRUE(events.received.empty());
    }
    // Checked after the loop, so it also covers what was logged while the calls were being
    // destroyed.
    EXPECT_TRUE(warnings.lines.isEmpty()) << warnings.lines.join('\n').toStdString();
}

TEST(WebCallTest, DisposeKeepsOrClearsListeners)
{
    TestHttpServer server;
    server.answer("/d", HttpAnswer(200).pause(200).chunk("late"));
    server.answer("/d", HttpAnswer::body("x"));
    WebCall call(server.url("/d"));
    call.setTimeout(5000);
    call.setHeader("H", "1");
    Events events(call);
    call.doGet();
    // Makes sure the request is really in flight. Disposing earlier would test a call that had
    // sent nothing yet.
    ASSERT_TRUE(waitUntil([&] { return server.count("/d") == 1; }));
    call.dispose(false); // in flight: no event for it
    testsupport::spinFor(400);
    EXPECT_TRUE(events.received.empty());
    // dispose(false) ends the request but keeps the set-up: time-out, method and listeners, and
    // also the header H, as the next request shows.
    EXPECT_EQ(call.timeout(), 5000);
    EXPECT_EQ(call.method(), "GET");

    call.doGet();
    ASSERT_TRUE(events.waitOne()) << "the listener survived dispose(false)";
    EXPECT_EQ(server.requests().last().header("H"), "1");

    // Without an argument the listeners go too, yet the call can still send. No event can be
    // awaited after this, so the test watches the server's request count instead.
    call.dispose();
    call.doGet();
    ASSERT_TRUE(waitUntil([&] { return server.count("/d") == 3; }));
    testsupport::spinFor(200);
    EXPECT_EQ(events.received.size(), 1u);
}

TEST(WebCallTest, ProgressIsForwarded)
{
    TestHttpServer server;
    server.answer("/p", HttpAnswer(200).chunk(QByteArray(1000, 'a')).pause(50).chunk(QByteArray(500, 'b')));
    WebCall call(server.url("/p"));
    std::vector<std::pair<qint64, qint64>> reports;
    QObject owner;
    call.addEventListener(platform::ProgressEvent::PROGRESS, &owner, [&](platform::Event &e) {
        auto &p = static_cast<platform::ProgressEvent &>(e);
        reports.emplace_back(p.bytesLoaded(), p.bytesTotal());
    });
    Events events(call);
    call.doGet();
    ASSERT_TRUE(events.waitOne());
    ASSERT_FALSE(reports.empty());
    // Only the last report is fixed: 1000 + 500 bytes loaded out of 1500. How many reports come
    // before it depends on how the data arrives.
    EXPECT_EQ(reports.back(), std::make_pair(qint64(1500), qint64(1500)));
}
