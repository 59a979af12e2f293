#include "wv/webserver/WebServer.h"
#include "wv/webserver/WebServerEvent.h"

#include "Int21h.h"
#include "JSON2.h"
#include "platform/Log.h"
#include "platform/app/Application.h"
#include "support/LoopHelpers.h"
#include "support/TestPlatform.h"
#include "support/Ports.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <thread>

// Replies print as text.
void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << QString::fromUtf8(bytes).replace(QLatin1Char('\n'), QLatin1String("\\n")).toStdString() << '"';
}

using testsupport::spinFor;
using testsupport::waitUntil;

namespace {

// Replies end their lines with a bare line feed and carry no length. It must stay above the next
// two constants, which are initialised from it in order.
const QByteArray kHeader = "Content-Type: application/json; charset=utf-8\n\n";
const QByteArray kNotFound = "HTTP/1.1 404 Not Found\n" + kHeader + "null";
const QByteArray kFailure = "HTTP/1.1 500 Internal server error\n" + kHeader + "null";

// A raw HTTP client: sends bytes as given, keeps what comes back.
struct Client {
    explicit Client(int port)
    {
        // The slot keeps a pointer to this object, so a Client must stay where it was built; lists
        // of clients hold them by unique_ptr.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        waitUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        // Returns when the bytes have been handed to the system, which does not mean that the
        // server has read them.
        waitUntil([this] { return socket.bytesToWrite() == 0; });
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    // Everything the server wrote before it closed the connection.
    QByteArray reply(int timeoutMs = 5000)
    {
        // Replies carry no length, so the close is the one sign that a reply is complete. A
        // connection still open at the time-out gives a marker text that matches no expected
        // reply.
        waitUntil([this] { return closed(); }, timeoutMs);
        received += socket.readAll();
        return closed() ? received : QByteArray("<still open>");
    }

    QTcpSocket socket;
    QByteArray received;
};

// A client on a plain blocking socket, for connections that must be
// complete in the kernel before the server's loop runs.
struct RawClient {
    explicit RawClient(int port) : fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The system completes a loopback connection from the listen queue by itself, so this
        // blocking call returns although the server, on the same thread, has not accepted it.
        connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(fd); }
    bool send(const QByteArray &bytes) { return ::send(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size(); }
    // Whether some of the reply has arrived; it does not wait.
    bool answered() const
    {
        char byte;
        // Peeking leaves the byte in the queue, so the question can be asked again with the same
        // answer. A connection closed without a reply gives 0 and counts as not answered.
        return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
    }

    int fd;
    bool connected = false;
};

// Sends the pieces with a pause between them and none after the last, then waits for the whole
// reply.
QByteArray exchange(int port, const QList<QByteArray> &pieces, int gapMs = 30)
{
    Client client(port);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            spinFor(gapMs); // let each piece arrive on its own
        client.send(pieces[i]);
    }
    return client.reply();
}

// The length is computed from the body, for example 7 for {"a":1}. Extra headers must each end
// with a carriage return and line feed, since they are inserted as they stand.
QByteArray post(const QByteArray &path, const QByteArray &body, const QByteArray &headers = {})
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

WebServer::Limits testLimits()
{
    // The bounds are spread far enough apart, 200, 1000 and 3000 ms, for a test to tell which one
    // ended a request. The size limit is 65536 bytes, so the 70000 used below is over it.
    WebServer::Limits limits;
    limits.idleMs = 200;
    limits.requestMs = 1000;
    limits.replyMs = 3000;
    limits.maxRequestBytes = 64 * 1024;
    return limits;
}

class WebServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Added before the server is built, so the lines it logs while starting are caught too.
        logSink = platform::Log::addSink([this](const QString &line) { log << line; });
        server = std::make_unique<WebServer>(testsupport::freePort(), testLimits());
        // Status 1 means that a port was found and is being listened on; a server that ran out of
        // ports has status 0.
        ASSERT_EQ(server->status(), 1);
    }
    void TearDown() override
    {
        // The server goes first, while the sink its log lines reach still exists. The sink holds a
        // pointer to this fixture and must not outlive it.
        server.reset();
        platform::Log::removeSink(logSink);
    }

    // Every request for bridge B, service s goes to `handler`.
    void serve(std::function<void(WebServerEvent &)> handler, QObject *by = nullptr)
    {
        // The listener belongs to `by`, or to the fixture's owner, so removing all listeners of
        // that object also removes this one.
        server->addEventListener(QStringLiteral("/B/s"), by ? by : &owner, [this, handler](platform::Event &e) {
            auto &event = static_cast<WebServerEvent &>(e);
            ++calls;
            // Copies the values before the handler runs, so they are recorded even when it drops
            // the event or moves on without replying.
            last = Seen{event.type(), event.bridge(), event.service(), event.action(), event.uri(), event.request()};
            handler(event);
        });
    }
    // Replies with the request value itself.
    void serveEcho()
    {
        serve([](WebServerEvent &e) { e.SendResponse(e.request()); });
    }
    int port() const { return server->port(); }

    QStringList log;
    int logSink = 0;
    std::unique_ptr<WebServer> server;
    QObject owner;
    int calls = 0;
    // What the handler last received (not the event: a kept copy would hold its reply open).
    struct Seen {
        QString type, bridge, service, action, uri;
        QJsonValue request;
    };
    std::optional<Seen> last;
};

TEST_F(WebServerTest, UnknownBridgeGetsTheExactNotFoundReplyAndTheConnectionCloses)
{
    serveEcho();
    // Everything is compared at once: status line, headers, body and, because reply() waits for
    // it, the close.
    EXPECT_EQ(exchange(port(), {post("/NOBODY/s/hello", "{}")}), kNotFound);
    EXPECT_EQ(calls, 0);
}

TEST_F(WebServerTest, HandlerGetsTheSegmentsAndTheDecodedBody)
{
    serve([](WebServerEvent &e) { e.SendResponse(QJsonObject{{"ok", true}}); });

    const QByteArray reply = exchange(port(), {post("/B/s/hello", R"({"x": [1, "é"]})")});

    // The expected body is encoded with the same function the application uses, so the test does
    // not depend on its spacing.
    EXPECT_EQ(reply, "HTTP/1.1 200 OK\n" + kHeader + Int21h::jsonEncode(QJsonObject{{"ok", true}}).toUtf8());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->type, "/B/s");
    EXPECT_EQ(last->bridge, "B");
    EXPECT_EQ(last->service, "s");
    EXPECT_EQ(last->action, "hello");
    EXPECT_EQ(last->uri, "/B/s/hello");
    // The accented letter shows that the body is decoded as UTF-8 before the JSON is read.
    EXPECT_EQ(last->request, QJsonValue(QJsonObject{{"x", QJsonArray{1, QStringLiteral("é")}}}));
}

TEST_F(WebServerTest, SuccessBodyIsTheJsonTextOrBracesForFalseValues)
{
    struct Case {
        QJsonValue reply;
        QByteArray body;
    };
    // The values that JavaScript counts as false, including negative zero, NaN and the empty
    // string, are replaced by {}. An empty array counts as true there and is written as [].
    const Case cases[] = {
        {QJsonValue(), "{}"},
        {QJsonValue(QJsonValue::Undefined), "{}"},
        {false, "{}"},
        {0, "{}"},
        {-0.0, "{}"},
        {std::nan(""), "{}"},
        {QStringLiteral(""), "{}"},
        {QStringLiteral("abc"), "\"abc\""},
        {true, "true"},
        {QJsonArray(), "[]"},
        {QJsonObject{{"a", 1}}, Int21h::jsonEncode(QJsonObject{{"a", 1}}).toUtf8()},
    };
    // The handler holds a reference to this variable, so one registration serves all cases as the
    // loop changes it.
    QJsonValue next;
    serve([&next](WebServerEvent &e) { e.SendResponse(next); });
    for (const Case &c : cases) {
        next = c.reply;
        EXPECT_EQ(exchange(port(), {post("/B/s/x", "{}")}), "HTTP/1.1 200 OK\n" + kHeader + c.body)
            << c.body.constData();
    }
}

TEST_F(WebServerTest, RequestsAreReadByThePathAndBodyRules)
{
    struct Case {
        const char *name;
        QByteArray request;
        // When set, it holds the complete expected reply, not just its first line, and the handler
        // must not have been called.
        QByteArray statusLine; // empty: the handler answers with the request value
        QString action;
        QJsonValue request_value;
    };
    const QJsonValue none;
    const QJsonObject a1{{"a", 1}};
    // Three groups: requests the handler sees, those without a matching handler or readable
    // request line (404), and those whose body cannot be delimited or is too big (500). Where
    // neither a blank line nor a length marks the end, the client just stays silent and a time
    // bound completes the request. Bytes beyond an announced length are ignored: with length 7,
    // the text after {"a":1} is never read.
    const Case cases[] = {
        {"get without body", "GET /B/s/act HTTP/1.1\r\nHost: h\r\n\r\n", {}, "act", none},
        {"lf line ends", "GET /B/s/act HTTP/1.1\nHost: h\n\n", {}, "act", none},
        // The first "\r\n\r\n" ends the head even after an earlier "\n\n"; the
        // announced length counts from there, as the body does.
        {"lf head, body holding crlf crlf", "POST /B/s/c HTTP/1.1\nContent-Length: 7\n\nxx\r\n\r\n{\"a\":1}", {}, "c", a1},
        {"body not json", post("/B/s/act", "not json"), {}, "act", none},
        {"empty slashes", "GET /B//s/c HTTP/1.1\r\n\r\n", {}, "c", none},
        {"no leading slash", "GET B/s/c HTTP/1.1\r\n\r\n", {}, "c", none},
        {"query in action", "GET /B/s/hello?x=1 HTTP/1.1\r\n\r\n", {}, "hello?x=1", none},
        {"no action", "GET /B/s HTTP/1.1\r\n\r\n", {}, QString(), none},
        {"pieces past the action", "GET /B/s/c/d/e HTTP/1.1\r\n\r\n", {}, "c", none},
        {"put", post("/B/s/c", "{\"a\":1}").replace("POST", "PUT"), {}, "c", a1},
        {"bytes after the body", post("/B/s/c", "{\"a\":1}") + "garbage", {}, "c", a1},
        {"no length", "POST /B/s/c HTTP/1.1\r\nHost: h\r\n\r\n {\"a\":1}\n", {}, "c", a1},
        {"body not utf-8", post("/B/s/c", "\"\xFF\""), {}, "c", none},
        {"no blank line", "GET /B/s/act HTTP/1.1\r\nHost: h", {}, "act", none},
        {"no HTTP/", "GET /B/s/act\r\n\r\n", kNotFound, {}, none},
        {"long method", "DELETE /B/s/act HTTP/1.1\r\n\r\n", kNotFound, {}, none},
        {"one piece", "GET /B HTTP/1.1\r\n\r\n", kNotFound, {}, none},
        {"unknown service", "GET /B/t/act HTTP/1.1\r\n\r\n", kNotFound, {}, none},
        {"bad length", "POST /B/s/a HTTP/1.1\r\nContent-Length: x1\r\n\r\n{}", kFailure, {}, none},
        {"two lengths", "POST /B/s/a HTTP/1.1\r\nContent-Length: 2\r\ncontent-length: 3\r\n\r\n{}", kFailure, {}, none},
        {"chunked", "POST /B/s/a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n7\r\n{\"a\":1}\r\n0\r\n\r\n", kFailure, {}, none},
        {"chunked with a length", "POST /B/s/a HTTP/1.1\r\nContent-Length: 7\r\nTransfer-Encoding: chunked\r\n\r\n{\"a\":1}",
         kFailure, {}, none},
        {"too large", "POST /B/s/a HTTP/1.1\r\nContent-Length: 70000\r\n\r\n{", kFailure, {}, none},
        {"too large without length", "POST /B/s/a HTTP/1.1\r\n\r\n" + QByteArray(70000, ' '), kFailure, {}, none},
        {"header too large", "GET /B/s/a HTTP/1.1\r\nX: " + QByteArray(70000, 'x'), kFailure, {}, none},
    };
    serveEcho();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that a case cannot pass on what the previous request left behind.
        last.reset();
        const QByteArray reply = exchange(port(), {c.request});
        if (!c.statusLine.isEmpty()) {
            EXPECT_EQ(reply, c.statusLine);
            EXPECT_FALSE(last);
            continue;
        }
        // A body that is missing or unreadable reaches the handler as null, and echoing null gives
        // the braces for false values.
        const QByteArray body = c.request_value.isNull() ? "{}" : Int21h::jsonEncode(c.request_value).toUtf8();
        EXPECT_EQ(reply, "HTTP/1.1 200 OK\n" + kHeader + body);
        ASSERT_TRUE(last);
        EXPECT_EQ(last->bridge, "B");
        EXPECT_EQ(last->service, "s");
        EXPECT_EQ(last->action, c.action);
        // QString compares a null string equal to an empty one, so the difference between them
        // needs a check of its own.
        EXPECT_EQ(last->action.isNull(), c.action.isNull());
        EXPECT_EQ(last->request, c.request_value);
    }
}

TEST_F(WebServerTest, RequestArrivingInPiecesIsReadWhole)
{
    struct Case {
        const char *name;
        QList<QByteArray> pieces;
        int gapMs;
    };
    // 200 * 3 / 2 = 300 ms, against a request deadline of 1000 ms.
    const int pause = testLimits().idleMs * 3 / 2; // longer than the idle bound, within the deadline
    // The first case cuts inside the method, inside a header name, inside the blank line and
    // inside the body. The announced 16 is the exact size of {"list": [1, 2]}, so the reply has to
    // wait for the final brace.
    const Case cases[] = {
        {"small pieces", {"POS", "T /B/s/c HTTP/1.1\r\nContent-Le", "ngth: 16\r\n\r", "\n{\"list\":", " [1, 2]}"}, 30},
        {"head paused past the idle bound", {"POST ", "/B/s/c HTTP/1.1\r\nContent-Length: 16\r\n\r\n{\"list\": [1, 2]}"}, pause},
        {"body without length after the head", {"POST /B/s/c HTTP/1.1\r\n\r\n", "{\"list\":", " [1, 2]}"}, 30},
    };
    serveEcho();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        const QByteArray reply = exchange(port(), c.pieces, c.gapMs);
        EXPECT_EQ(reply, "HTTP/1.1 200 OK\n" + kHeader + Int21h::jsonEncode(QJsonObject{{"list", QJsonArray{1, 2}}}).toUtf8());
        // One call proves that no partial request was passed on before the rest arrived.
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(WebServerTest, BodyThatNeverArrivesFailsAfterTheRequestTimeOut)
{
    serveEcho();
    Client client(port());
    // Ten bytes are announced and four are sent, so the request can never become complete.
    client.send("POST /B/s/c HTTP/1.1\r\nContent-Length: 10\r\n\r\n{\"a\"");
    // 400 ms is past the idle bound of 200 but well before the request deadline of 1000, which is
    // what finally fails it.
    spinFor(testLimits().idleMs * 2);
    EXPECT_FALSE(client.closed()); // the idle rule is for header blocks only
    EXPECT_EQ(client.reply(), kFailure);
    EXPECT_EQ(calls, 0);
}

TEST_F(WebServerTest, ConnectionThatSendsNothingIsClosedAtTheRequestTimeOut)
{
    serveEcho();
    QElapsedTimer clock;
    clock.start();
    Client silent(port());
    Client slow(port());
    slow.send("GET /B/s/c HTTP/1.1\r\nHost: h");
    EXPECT_EQ(silent.reply(testLimits().requestMs * 5), QByteArray()) << "closed without a word";
    EXPECT_GE(clock.elapsed(), testLimits().requestMs);
    EXPECT_EQ(slow.reply(), "HTTP/1.1 200 OK\n" + kHeader + "{}") << "a slow one is taken as it stands";
    EXPECT_EQ(calls, 1);
}

TEST_F(WebServerTest, RequestOverTheLimitGetsTheFailureReplyWhileTheClientStillSends)
{
    serveEcho();
    const struct {
        const char *name;
        QByteArray request;
    } cases[] = {
        {"announced", post("/B/s/a", QByteArray(16 * testLimits().maxRequestBytes, ' '))},
        {"without length", "POST /B/s/a HTTP/1.1\r\n\r\n" + QByteArray(16 * testLimits().maxRequestBytes, ' ')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Sent from a thread of its own, all of it, as a client does that
        // does not read before it has sent; then its side ends.
        RawClient client(port());
        ASSERT_TRUE(client.connected);
        std::atomic<int> sent{0}; // 1 all sent, -1 the send failed
        std::thread sender([&] {
            qsizetype at = 0;
            while (at < c.request.size()) {
                const ssize_t n = ::send(client.fd, c.request.constData() + at, size_t(c.request.size() - at), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                at += n;
            }
            sent = at == c.request.size() ? 1 : -1;
            ::shutdown(client.fd, SHUT_WR);
        });
        EXPECT_TRUE(waitUntil([&] { return sent != 0; }, 10000));
        sender.join();
        EXPECT_EQ(sent, 1) << "the connection was not reset while the client sent";
        QByteArray reply;
        bool ended = false;
        waitUntil([&] {
            char piece[4096];
            const ssize_t n = ::recv(client.fd, piece, sizeof piece, MSG_DONTWAIT);
            if (n > 0)
                reply.append(piece, n);
            ended = n == 0;
            return ended || (n < 0 && errno != EAGAIN);
        });
        EXPECT_TRUE(ended) << "the reply ends with the end of the connection, not a reset";
        EXPECT_EQ(reply, kFailure);
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(WebServerTest, HalfClosedRequestIsTakenAsItStandsAndAnswered)
{
    // Bounds that never run out here: only the half-close ends each request.
    WebServer::Limits patient = testLimits();
    // Ten minutes, far beyond the five seconds reply() waits, so a reply that depended on a time
    // bound would show up as still open.
    patient.idleMs = patient.requestMs = 600000;
    // The new server has no handlers, so serveEcho() must come after this line.
    server = std::make_unique<WebServer>(testsupport::freePort(), patient);
    ASSERT_EQ(server->status(), 1);

    struct Case {
        const char *name;
        QByteArray request;
        QByteArray reply;
    };
    const QByteArray ok = "HTTP/1.1 200 OK\n" + kHeader;
    const QByteArray a1 = Int21h::jsonEncode(QJsonObject{{"a", 1}}).toUtf8();
    // The half-close stands in for a missing blank line or length, since no more can come. It
    // cannot stand in for announced bytes: 9 were promised and 7 came, so that request fails.
    const Case cases[] = {
        {"no blank line", "GET /B/s/act HTTP/1.1\r\nHost: h", ok + "{}"},
        {"body without length", "POST /B/s/act HTTP/1.1\r\n\r\n{\"a\":1}", ok + a1},
        {"complete request", post("/B/s/act", "{\"a\":1}"), ok + a1},
        {"announced body cut short", "POST /B/s/act HTTP/1.1\r\nContent-Length: 9\r\n\r\n{\"a\":1}", kFailure},
    };
    serveEcho();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Client client(port());
        client.send(c.request);
        ::shutdown(int(client.socket.socketDescriptor()), SHUT_WR);
        EXPECT_EQ(client.reply(), c.reply);
    }
    // The request that was cut short never reached the handler, which leaves three of the four.
    EXPECT_EQ(calls, 3);
}

TEST_F(WebServerTest, PendingRequestsDoNotHoldUpNewOnes)
{
    // Each kept copy holds its request's reply open, so the connections stay pending until the
    // test answers them.
    std::vector<WebServerEvent> held;
    serve([&held](WebServerEvent &e) { held.push_back(e); });
    QObject other;
    server->addEventListener(QStringLiteral("/B/quick"), &other,
                             [](platform::Event &e) { static_cast<WebServerEvent &>(e).SendResponse(1); });

    std::deque<std::unique_ptr<Client>> pending;
    for (int i = 0; i < 40; ++i) {
        pending.push_back(std::make_unique<Client>(port()));
        pending.back()->send(post("/B/s/c", QByteArray::number(i)));
    }
    ASSERT_TRUE(waitUntil([&] { return held.size() == 40; }));
    // Forty requests are still unanswered here, and a new one must nevertheless be accepted,
    // handled and closed.
    EXPECT_EQ(exchange(port(), {post("/B/quick/c", "{}")}), "HTTP/1.1 200 OK\n" + kHeader + "1");
    for (const auto &client : pending)
        EXPECT_FALSE(client->closed());

    // Each event answers its own connection, so the order in which they were collected does not
    // matter.
    for (const WebServerEvent &e : held)
        e.SendResponse(e.request());
    // Client 0 sent the body 0, which is a false value and comes back as {}; client 1 gets 1, and
    // so on.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(pending[i]->reply(), "HTTP/1.1 200 OK\n" + kHeader + (i == 0 ? "{}" : QByteArray::number(i)));
}

TEST_F(WebServerTest, ConnectionsWaitingToBeAcceptedDoNotHoldUpOneAlreadyTaken)
{
    serveEcho();
    RawClient late(port());
    ASSERT_TRUE(late.connected);
    QCoreApplication::processEvents(); // taken, with nothing to read yet

    // Many more wait to be accepted, each with its whole request, when the
    // first one's request comes: it is answered before they all are.
    std::vector<std::unique_ptr<RawClient>> queued;
    // The loop does not run in here, so all hundred connections and their requests pile up in the
    // system's queue.
    for (int i = 0; i < 100; ++i) {
        queued.push_back(std::make_unique<RawClient>(port()));
        ASSERT_TRUE(queued.back()->connected && queued.back()->send(post("/B/s/c", "{}")));
    }
    ASSERT_TRUE(late.send(post("/B/s/c", "{}")));
    // Runs one turn at a time and looks after each, because a longer spin could answer everybody
    // before the check below. The limit of 1000 turns keeps a failure from hanging.
    for (int turn = 0; turn < 1000 && !late.answered(); ++turn)
        QCoreApplication::processEvents();
    ASSERT_TRUE(late.answered());
    // Some queued clients must still be waiting at this moment, which shows that accepting is
    // spread over several turns of the loop.
    EXPECT_FALSE(std::all_of(queued.begin(), queued.end(), [](const auto &client) { return client->answered(); }));
    EXPECT_TRUE(waitUntil(
        [&] { return std::all_of(queued.begin(), queued.end(), [](const auto &client) { return client->answered(); }); }));
}

TEST_F(WebServerTest, AcceptingGoesOnOnceDescriptorsAreFreeAgain)
{
    serveEcho();
    RawClient client(port());
    ASSERT_TRUE(client.connected && client.send(post("/B/s/c", "{}")));

    // No descriptor left for the connection while the server first tries.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    // dup() returns the lowest unused descriptor number, so all numbers below it are taken. After
    // the close it is the next one the system would hand out.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit none = before;
    // The limit is one above the highest number allowed. If the lowest free one is 20, a limit of
    // 20 permits 0 to 19, all in use, so accepting must fail. Only the soft limit changes, so it
    // can be raised again.
    none.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    spinFor(30);
    ::setrlimit(RLIMIT_NOFILE, &before);

    // The connection is already in the queue and its request sent, but it could not be accepted
    // under the limit.
    EXPECT_FALSE(client.answered());
    // No new connection arrives to wake the server, so it has to try again by itself.
    EXPECT_TRUE(waitUntil([&] { return client.answered(); }));
}

TEST_F(WebServerTest, OnlyTheFirstReplyIsWritten)
{
    // The failure comes first and is what the client gets; the success after it must neither
    // replace nor follow it.
    serve([](WebServerEvent &e) {
        e.SendResponseError();
        e.SendResponse(1);
    });
    EXPECT_EQ(exchange(port(), {post("/B/s/c", "{}")}), kFailure);
}

TEST_F(WebServerTest, RequestNobodyCanAnswerAnyMoreFails)
{
    // Dropped by the handler without a reply.
    serve([](WebServerEvent &) {});
    EXPECT_EQ(exchange(port(), {post("/B/s/c", "{}")}), kFailure);

    // Kept by an owner that is destroyed before it replies.
    struct Holder : QObject {
        std::optional<WebServerEvent> kept;
    };
    // Takes away the first handler, which would otherwise remain registered for the same key
    // beside the new one.
    server->removeEventListenersOf(&owner);
    auto bridge = std::make_unique<Holder>();
    Holder *holder = bridge.get();
    server->addEventListener(QStringLiteral("/B/s"), holder,
                             [holder](platform::Event &e) { holder->kept.emplace(static_cast<WebServerEvent &>(e)); });
    Client client(port());
    client.send(post("/B/s/c", "{}"));
    ASSERT_TRUE(waitUntil([&] { return holder->kept.has_value(); }));
    // While the copy exists a reply is still possible, so the connection must wait.
    EXPECT_FALSE(client.closed());
    // Destroying the last copy is what produces the failure reply, long before the reply bound of
    // 3000 ms runs out.
    bridge.reset();
    EXPECT_EQ(client.reply(), kFailure);
}

TEST_F(WebServerTest, HandlerThatNeverRepliesIsFailedAfterTheReplyBound)
{
    std::vector<WebServerEvent> held;
    serve([&held](WebServerEvent &e) { held.push_back(e); });
    Client client(port());
    client.send(post("/B/s/c", "{}"));
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    // Half of 3000 ms, too early for the bound. The reply() that follows waits up to five seconds,
    // enough for the other half.
    spinFor(testLimits().replyMs / 2);
    EXPECT_FALSE(client.closed());
    EXPECT_EQ(client.reply(), kFailure);
    held.front().SendResponse(1); // too late: nothing happens
}

TEST_F(WebServerTest, ReplyAfterTheClientHasGoneIsDropped)
{
    std::vector<WebServerEvent> held;
    serve([&held](WebServerEvent &e) { held.push_back(e); });
    {
        // The client lives in this block only; leaving it drops the connection while the event is
        // still held.
        Client client(port());
        client.send(post("/B/s/c", "{}"));
        ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    }
    // Gives the server time to notice the disconnect before the late reply is sent.
    spinFor(50);
    held.front().SendResponse(1);
    EXPECT_EQ(exchange(port(), {"GET /X/y HTTP/1.1\r\n\r\n"}), kNotFound); // still serving
}

TEST_F(WebServerTest, ReplyLargerThanTheSocketTakesAtOnceGoesOutWholeOrIsDroppedForAGoneClient)
{
    // 4 MiB is more than the socket is expected to take in one write, so the reply has to go out
    // in several steps.
    const QString big(4 * 1024 * 1024, QLatin1Char('x'));
    std::vector<WebServerEvent> held;
    serve([&held](WebServerEvent &e) { held.push_back(e); });

    Client reading(port());
    reading.send(post("/B/s/c", "{}"));
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    held.back().SendResponse(big);
    const QByteArray reply = reading.reply(20000);
    const QByteArray expected = "HTTP/1.1 200 OK\n" + kHeader + '"' + big.toUtf8() + '"';
    // The sizes are compared first because they give a readable difference. The texts are compared
    // as a plain condition so that a mismatch does not print megabytes.
    EXPECT_EQ(reply.size(), expected.size());
    EXPECT_TRUE(reply == expected);

    // Writing on after the client has gone must neither raise a signal nor
    // keep the server from serving.
    {
        Client gone(port());
        gone.send(post("/B/s/c", "{}"));
        ASSERT_TRUE(waitUntil([&] { return held.size() == 2; }));
    }
    spinFor(50);
    // back() is now the second event, whose client has left.
    held.back().SendResponse(big);
    spinFor(200);
    EXPECT_EQ(exchange(port(), {"GET /X/y HTTP/1.1\r\n\r\n"}), kNotFound);
}

TEST_F(WebServerTest, CrossOriginRules)
{
    serveEcho();
    const QByteArray ok = "HTTP/1.1 200 OK\n" + kHeader + Int21h::jsonEncode(QJsonObject{{"a", 1}}).toUtf8();
    // Takes the place of kHeader when the origin is accepted: the origin is repeated, and Vary
    // tells caches that the reply depends on it.
    const QByteArray own = "Content-Type: application/json; charset=utf-8\n"
                           "Access-Control-Allow-Origin: file://\nVary: Origin\n\n";

    // The app's own content: the reply carries its origin.
    EXPECT_EQ(exchange(port(), {post("/B/s/c", "{\"a\":1}", "Origin: file://\r\n")}),
              "HTTP/1.1 200 OK\n" + own + Int21h::jsonEncode(QJsonObject{{"a", 1}}).toUtf8());
    // Errors carry the origin headers too, so that the page can read the status and not just see a
    // failed fetch.
    EXPECT_EQ(exchange(port(), {post("/NOBODY/s/c", "{}", "Origin: file://\r\n")}),
              "HTTP/1.1 404 Not Found\n" + own + "null");
    // Only the first of the two posts had a handler.
    EXPECT_EQ(calls, 1);

    // Its preflight is answered without a handler.
    EXPECT_EQ(exchange(port(), {"OPTIONS /B/s/c HTTP/1.1\r\nOrigin: null\r\n"
                                "Access-Control-Request-Method: POST\r\n"
                                "Access-Control-Request-Headers: content-type\r\n\r\n"}),
              "HTTP/1.1 204 No Content\n"
              "Access-Control-Allow-Origin: null\n"
              "Access-Control-Allow-Methods: GET, POST, PUT, DELETE, OPTIONS\n"
              "Access-Control-Allow-Headers: content-type\n"
              "Access-Control-Max-Age: 600\n"
              "Vary: Origin\n\n");
    EXPECT_EQ(calls, 1);

    // Any other origin: the plain replies, and no preflight.
    EXPECT_EQ(exchange(port(), {post("/B/s/c", "{\"a\":1}", "Origin: http://elsewhere.test\r\n")}), ok);
    // Without an accepted origin OPTIONS has no special meaning and ends as not found, although
    // /B/s has a handler.
    EXPECT_EQ(exchange(port(), {"OPTIONS /B/s/c HTTP/1.1\r\nOrigin: http://elsewhere.test\r\n\r\n"}), kNotFound);
    // The post from the other origin did reach the handler; its reply merely lacks the headers
    // that would let a browser page read it.
    EXPECT_EQ(calls, 2);

    // No origin: the plain replies.
    EXPECT_EQ(exchange(port(), {post("/B/s/c", "{\"a\":1}")}), ok);
    EXPECT_EQ(exchange(port(), {"OPTIONS /B/s/c HTTP/1.1\r\n\r\n"}), kNotFound);
}

// Holds a loopback port without listening on it, for as long as it lives:
// no other socket can bind the port, but a listener that reuses addresses,
// as the server's does, still can.
struct PortReservation {
    explicit PortReservation(int port) : fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        const int on = 1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        held = ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0
            && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~PortReservation() { ::close(fd); }

    int fd;
    bool held = false;
};

TEST_F(WebServerTest, SearchesUpwardPastPortsInUse)
{
    // Two held ports in a row, and the one after them kept free for the
    // server alone: all three stay held for the whole test.
    QTcpServer first, second;
    std::optional<PortReservation> third;
    int start = 0;
    for (int attempt = 0; attempt < 20 && !start; ++attempt) {
        first.close();
        second.close();
        first.listen(QHostAddress::LocalHost, 0);
        const int p = first.serverPort();
        if (p < 65000 && second.listen(QHostAddress::LocalHost, quint16(p + 1))) {
            third.emplace(p + 2);
            if (third->held)
                start = p;
        }
    }
    ASSERT_NE(start, 0);

    log.clear();
    WebServer moved(start, testLimits());
    EXPECT_EQ(moved.status(), 1);
    EXPECT_EQ(moved.port(), start + 2);
    EXPECT_EQ(log.filter(QStringLiteral("Listening on port ")),
              QStringList{QStringLiteral("Listening on port ") + QString::number(start + 2)});
    EXPECT_EQ(exchange(moved.port(), {"GET /X/y HTTP/1.1\r\n\r\n"}), kNotFound);
}

TEST_F(WebServerTest, StopsAtTheLastPort)
{
    QTcpServer holder;
    holder.listen(QHostAddress::LocalHost, 65535); // when this fails someone else holds it
    // There is no port after 65535, so the search ends there with status 0 and the port number
    // unchanged.
    WebServer none(65535, testLimits());
    EXPECT_EQ(none.status(), 0);
    EXPECT_EQ(none.port(), 65535);
}

TEST_F(WebServerTest, ActivationKeepsALiveListenerAndReplacesADeadOne)
{
    serveEcho();
    const int before = port();
    // The listener is a child object of the server, which lets the test compare its identity and
    // close it from outside.
    QTcpServer *listener = server->findChild<QTcpServer *>();
    ASSERT_TRUE(listener);

    log.clear();
    server->open();
    EXPECT_EQ(port(), before);
    // The same object must remain; a listener that works is not to be rebuilt, as that would drop
    // waiting connections.
    EXPECT_EQ(server->findChild<QTcpServer *>(), listener);
    // An activation that changes nothing still logs one line, with the server's uid and its status
    // 1.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral(">>>>> ") + server->uid() + QStringLiteral(" 1 "))) << log[0].toStdString();

    listener->close(); // as the system does to a suspended app
    server->open();
    EXPECT_EQ(server->status(), 1);
    EXPECT_EQ(port(), before);
    // The request reaches the echo handler, so registrations survive the replacement of the
    // listener.
    EXPECT_EQ(exchange(port(), {"GET /B/s/c HTTP/1.1\r\n\r\n"}), "HTTP/1.1 200 OK\n" + kHeader + "{}");
}

TEST(WebServerActivation, TheAppsActivationReopensAClosedListener)
{
    // Declared before the server so that the application object exists when the server is built
    // and is still there when it is destroyed.
    testsupport::TestPlatform platform;
    WebServer server(testsupport::freePort());
    QTcpServer *listener = server.findChild<QTcpServer *>();
    ASSERT_TRUE(listener);
    listener->close();
    // The test never calls open() itself; dispatching this event has to be enough to get the
    // server listening again.
    platform::Event activate(platform::Application::ACTIVATE);
    platform.platform().application().dispatchEvent(activate);
    EXPECT_EQ(server.status(), 1);
    EXPECT_EQ(exchange(server.port(), {"GET /X/y HTTP/1.1\r\n\r\n"}), kNotFound);
}

TEST(WebServerThat, IsOneServerListeningFromTheDefaultPortUp)
{
    WebServer &server = WebServer::that();
    EXPECT_EQ(&server, &WebServer::that());
    EXPECT_EQ(server.status(), 1);
    // Not an exact match, because the search moves up when another process holds the default port.
    EXPECT_GE(server.port(), WebServer::DEFAULT_PORT);
    EXPECT_EQ(exchange(server.port(), {"GET /X/y HTTP/1.1\r\n\r\n"}), kNotFound);
}

} // namespace
