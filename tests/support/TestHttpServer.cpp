/*
 * Plays scripted HTTP answers over loopback sockets from the event loop, without blocking it. A
 * chained HttpAnswer collects steps; serve() parses the buffered bytes, records the request, picks
 * the answer queued for its path and hands it to play(). play() walks the steps and returns at a
 * pause or a stall; a timer or resume() then enters it again at the following step. What must
 * survive between those entries is kept per socket in a Connection.
 */
#include "support/TestHttpServer.h"

#include "HttpRequest.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>
#include <utility>

namespace testsupport {

HttpAnswer::HttpAnswer(int status) : m_status(status) {}

HttpAnswer &HttpAnswer::header(const QByteArray &name, const QByteArray &value)
{
    m_headers.append({name, value});
    return *this;
}

HttpAnswer &HttpAnswer::chunk(const QByteArray &bytes)
{
    m_steps.append(bytes);
    // A length set by contentLength() wins whether it was called before or after the chunks:
    // contentLength(10) with a 5-byte chunk announces 10 and sends 5.
    if (!m_lengthSet)
        m_length += bytes.size();
    return *this;
}

HttpAnswer &HttpAnswer::pause(int ms)
{
    m_steps.append(Pause{ms});
    return *this;
}

HttpAnswer &HttpAnswer::stall()
{
    m_steps.append(Stall{});
    return *this;
}

HttpAnswer &HttpAnswer::drop()
{
    m_steps.append(Drop{});
    return *this;
}

HttpAnswer &HttpAnswer::contentLength(qint64 length)
{
    m_length = length;
    m_lengthSet = true;
    return *this;
}

HttpAnswer HttpAnswer::body(const QByteArray &body, int status, const QByteArray &contentType)
{
    HttpAnswer a(status);
    a.header("Content-Type", contentType);
    a.chunk(body);
    return a;
}

// There is no chunk, so the length stays 0 and the head carries "Content-Length: 0"; the
// connection can serve the next request.
HttpAnswer HttpAnswer::redirect(const QByteArray &location, int status)
{
    HttpAnswer a(status);
    a.header("Location", location);
    return a;
}

QByteArray HttpAnswer::head() const
{
    QByteArray out = statusLine(m_status);
    for (const auto &[name, value] : m_headers)
        out += name + ": " + value + "\r\n";
    if (m_length >= 0)
        out += "Content-Length: " + QByteArray::number(m_length) + "\r\n";
    else
        out += "Connection: close\r\n";
    return out + "\r\n";
}

QByteArray HttpRequestRecord::header(const QByteArray &name) const
{
    return HttpRequest::headerOf(headers, name);
}

// One per open socket, owned by m_connections: made in onConnection(), deleted when the socket
// disconnects or with the server.
struct TestHttpServer::Connection {
    QByteArray buffer;
    bool answering = false;
    bool headSent = false; // of the answer being played
    QByteArray path;       // of the request being answered
    // The answer stalled and the step to go on with, while stalled.
    std::optional<std::pair<HttpAnswer, int>> stalled;
};

TestHttpServer::TestHttpServer() : m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TestHttpServer::onConnection);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("test HTTP server cannot listen: %s", qPrintable(m_server->errorString()));
}

TestHttpServer::~TestHttpServer()
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        // abort() can emit disconnected, whose handler would take the entry out of the hash during
        // this loop and delete the Connection a second time; so the signals are cut first.
        it.key()->disconnect(this);
        it.key()->abort();
        delete it.value();
    }
}

quint16 TestHttpServer::port() const
{
    return m_server->serverPort();
}

QString TestHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void TestHttpServer::answer(const QByteArray &path, const HttpAnswer &answer)
{
    m_answers[path].append(answer);
}

int TestHttpServer::count(const QByteArray &path) const
{
    return int(std::count_if(m_requests.begin(), m_requests.end(),
                             [&](const HttpRequestRecord &r) { return r.path == path; }));
}

void TestHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_connections.insert(socket, new Connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            delete m_connections.take(socket);
            socket->deleteLater();
        });
    }
}

// Parses the next complete request of the connection and starts its answer;
// requests that follow wait until the answer is played.
void TestHttpServer::serve(QTcpSocket *socket)
{
    Connection *c = m_connections.value(socket);
    if (!c)
        return;
    // Bytes are taken even while an answer is playing; play() comes back for them once it is done.
    c->buffer += socket->readAll();
    if (c->answering)
        return;
    HttpRequest request;
    QString error;
    switch (HttpRequest::take(c->buffer, request, &error, qsizetype(1) << 30)) {
    case HttpRequest::Parse::Incomplete:
        // The next readyRead adds to the buffer and parsing is tried again.
        return;
    case HttpRequest::Parse::Bad:
        // A malformed request is not recorded in requests(), and the rest of the buffer goes with
        // it.
        c->buffer.clear();
        socket->write(statusLine(400) + "Content-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    case HttpRequest::Parse::Complete:
        break;
    }
    HttpRequestRecord r;
    r.method = request.method.toLatin1();
    r.target = request.target;
    // "/a?x=1" gives "/a"; a target without a query is kept whole.
    r.path = r.target.left(r.target.indexOf('?') < 0 ? r.target.size() : r.target.indexOf('?'));
    r.headers = request.headers;
    r.body = request.body;
    m_requests.append(r);

    QList<HttpAnswer> &answers = m_answers[r.path];
    // With answers A and B queued, the first request takes A out; B is then alone and is copied
    // without being removed, so it serves each later request.
    HttpAnswer answer = answers.isEmpty() ? HttpAnswer::body("no answer for " + r.path, 404)
                        : answers.size() > 1 ? answers.takeFirst()
                                             : answers.first();
    c->answering = true;
    c->headSent = false;
    c->path = r.path;
    play(socket, answer, 0);
}

void TestHttpServer::resume(const QByteArray &path)
{
    // Works on a copy of the keys, because play() may close a socket and its disconnected handler
    // then changes the hash; hence also the fresh lookup for each socket.
    const QList<QTcpSocket *> sockets = m_connections.keys();
    for (QTcpSocket *socket : sockets) {
        Connection *c = m_connections.value(socket);
        if (!c || c->path != path || !c->stalled)
            continue;
        // The stall is cleared before playing on, so that a further stall in the same answer can
        // be stored anew.
        const auto [answer, step] = *std::exchange(c->stalled, std::nullopt);
        play(socket, answer, step);
    }
}

// The head goes out with the first chunk, or at the end: a stall or a drop
// before any chunk sends nothing at all.
void TestHttpServer::play(QTcpSocket *socket, const HttpAnswer &answer, int step)
{
    // The Connection goes as soon as the socket disconnects, while the socket itself lives until
    // deleteLater() runs; a pause timer firing in between ends here.
    Connection *c = m_connections.value(socket);
    if (!c)
        return;
    for (; step < answer.m_steps.size(); ++step) {
        const auto &s = answer.m_steps[step];
        if (const auto *bytes = std::get_if<QByteArray>(&s)) {
            if (!c->headSent) {
                socket->write(answer.head());
                c->headSent = true;
            }
            socket->write(*bytes);
        } else if (const auto *p = std::get_if<HttpAnswer::Pause>(&s)) {
            QPointer<QTcpSocket> guard(socket);
            // The answer is captured by value, since the reference passed in may not outlive this
            // call. The guard turns null if the socket is deleted during the pause.
            QTimer::singleShot(p->ms, this, [this, guard, answer, step] {
                if (guard)
                    play(guard, answer, step + 1);
            });
            return;
        } else if (std::holds_alternative<HttpAnswer::Stall>(s)) {
            socket->flush();
            // Stored with the step after the stall: a stall at step 1 resumes at step 2.
            c->stalled.emplace(answer, step + 1);
            return;
        } else {
            // A clean close: what was sent arrives, then the end of the stream.
            socket->disconnectFromHost();
            // Closing may already have deleted the Connection, so it is not touched after this.
            return;
        }
    }
    if (!c->headSent) {
        socket->write(answer.head());
        c->headSent = true;
    }
    // Without a Content-Length, only the end of the stream tells the client that the body is
    // complete.
    if (answer.m_length < 0) {
        socket->disconnectFromHost();
        return;
    }
    c->answering = false;
    // No readyRead comes again for bytes already moved to the buffer, so a request waiting there
    // needs this call. The timer starts it from the event loop rather than nesting serve() inside
    // play().
    if (!c->buffer.isEmpty())
        QTimer::singleShot(0, this, [this, guard = QPointer<QTcpSocket>(socket)] {
            if (guard)
                serve(guard);
        });
}

} // namespace testsupport
