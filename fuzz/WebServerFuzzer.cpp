// The local service server's request reading and routing, through the real
// server and connection classes, with an echo service ("/fuzz/echo") and one
// that never answers ("/fuzz/silent") registered. Each request comes on one
// end of a socket pair that the server serves as it serves an accepted
// connection: no network stack, and most requests are read, routed and
// answered before serve() returns, without a turn of the event loop.
//
// The input's first byte picks how the request is sent (bit 0: the client
// half-closes after it; bit 1: it goes in two pieces, cut where the second
// byte says, the first read before the second is sent); the rest is the
// request. After each input: the server ended its side of the connection;
// whatever it wrote is one well-formed reply (a known status line, known
// headers, an allowed origin only, a JSON body); and a client that kept its
// side open always got one.

#include "FuzzSupport.h"

#include "JSON2.h"
#include "wv/webserver/WebServer.h"
#include "wv/webserver/WebServerEvent.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTcpServer>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

using fuzzsupport::check;

namespace {

// Each step at once: what waits for a deadline waits for the next turn of
// the event loop only.
WebServer::Limits limits()
{
    WebServer::Limits l;
    l.idleMs = 0;
    l.requestMs = 0;
    l.replyMs = 0;
    l.maxRequestBytes = 2048;
    return l;
}

// A port free now, for the server's listener, which the requests do not use:
// several of these targets can run at once.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct Services {
    Services() : server(freePort(), limits())
    {
        check(server.status() == 1, "the server listens");
        server.addEventListener(WebServerEvent::serviceKey(QStringLiteral("fuzz"), QStringLiteral("echo")), &owner,
                                [](platform::Event &e) {
                                    auto &event = static_cast<WebServerEvent &>(e);
                                    event.SendResponse(event.request());
                                });
        // Drops the request: the server answers for it.
        server.addEventListener(WebServerEvent::serviceKey(QStringLiteral("fuzz"), QStringLiteral("silent")), &owner,
                                [](platform::Event &) {});
    }
    QObject owner;
    WebServer server;
};

Services *services = nullptr;

void checkReply(const QByteArray &reply, const QByteArray &request)
{
    const auto fail = [&](const char *what) {
        fuzzsupport::fail(what, QStringLiteral("request: %1\nreply: %2")
                                    .arg(fuzzsupport::printable(request), fuzzsupport::printable(reply)));
    };
    const qsizetype blank = reply.indexOf("\n\n");
    if (blank < 0)
        fail("the reply has a head");
    const QList<QByteArray> lines = reply.left(blank).split('\n');
    static const QSet<QByteArray> statusLines = {"HTTP/1.1 200 OK", "HTTP/1.1 204 No Content",
                                                 "HTTP/1.1 404 Not Found", "HTTP/1.1 500 Internal server error"};
    if (!statusLines.contains(lines.first()))
        fail("the reply's status line is one of the server's");
    static const QSet<QByteArray> headers = {
        "content-type",         "access-control-allow-origin", "access-control-allow-methods",
        "access-control-allow-headers", "access-control-max-age", "vary"};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(": ");
        if (colon <= 0 || line.contains('\r') || line.contains('\0'))
            fail("every reply header is one line of name and value");
        const QByteArray name = line.left(colon).toLower();
        if (!headers.contains(name))
            fail("the reply has only the server's own headers");
        if (name == "access-control-allow-origin" && line.mid(colon + 2) != "file://" && line.mid(colon + 2) != "null")
            fail("only the app's own content is allowed across origins");
    }
    const QByteArray body = reply.mid(blank + 2);
    if (lines.first() == "HTTP/1.1 204 No Content") {
        if (!body.isEmpty())
            fail("a preflight's reply has no body");
        return;
    }
    bool ok = false;
    JSON2::parseUtf8(body, &ok);
    if (!ok)
        fail("the reply's body is one JSON value");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::startApplication(argc, argv);
    services = new Services;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool halfClose = data[0] & 1;
    const bool twoPieces = (data[0] & 2) && size > 1;
    const size_t from = twoPieces ? 2 : 1;
    const QByteArray request(reinterpret_cast<const char *>(data + from), qsizetype(size - from));
    const qsizetype cut = twoPieces && !request.isEmpty() ? data[1] % request.size() : request.size();
    if (request.isEmpty() && !halfClose)
        return 0; // a client that sends nothing is sent nothing

    int ends[2];
    check(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) == 0, "a socket pair is made");
    const int client = ends[0];
    const auto send = [&](const QByteArray &bytes) {
        // An input is far smaller than what the socket holds.
        check(::send(client, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size(),
              "the client's bytes are sent");
    };
    send(request.left(cut));
    if (cut == request.size() && halfClose)
        ::shutdown(client, SHUT_WR);
    services->server.serve(ends[1]); // the server reads the first piece alone
    if (cut < request.size()) {
        send(request.mid(cut));
        if (halfClose)
            ::shutdown(client, SHUT_WR);
    }

    // What the server writes, up to the end of its side; the loop turns only
    // while it has not ended.
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        char piece[4096];
        const ssize_t n = ::recv(client, piece, sizeof piece, 0);
        if (n > 0) {
            reply.append(piece, qsizetype(n));
            continue;
        }
        if (n == 0)
            break;
        check(errno == EAGAIN || errno == EWOULDBLOCK, "the server does not reset the connection",
              fuzzsupport::printable(request));
        check(clock.elapsed() < 2000, "the server ends every connection", fuzzsupport::printable(request));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    ::close(client);
    // The server's side sees the client's end and closes.
    QCoreApplication::processEvents();
    if (!halfClose)
        check(!reply.isEmpty(), "a client that waits gets a reply", fuzzsupport::printable(request));
    if (!reply.isEmpty())
        checkReply(reply, request);
    return 0;
}
