#include "support/TestHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

namespace {
QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}
} // namespace

HttpAnswer::HttpAnswer(int status) : m_status(status) {}

HttpAnswer &HttpAnswer::header(const QByteArray &name, const QByteArray &value)
{
    m_headers.append({name, value});
    return *this;
}

HttpAnswer &HttpAnswer::chunk(const QByteArray &bytes)
{
    m_steps.append(bytes);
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

HttpAnswer HttpAnswer::redirect(const QByteArray &location, int status)
{
    HttpAnswer a(status);
    a.header("Location", location);
    return a;
}

QByteArray HttpAnswer::head() const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reasonOf(m_status) + "\r\n";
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
    for (const auto &[n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

struct TestHttpServer::Connection {
    QByteArray buffer;
    bool answering = false;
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
    c->buffer += socket->readAll();
    if (c->answering)
        return;
    const qsizetype headEnd = c->buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> lines = c->buffer.left(headEnd).split('\n');
    HttpRequestRecord r;
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    r.method = start.value(0);
    r.target = start.value(1);
    r.path = r.target.left(r.target.indexOf('?') < 0 ? r.target.size() : r.target.indexOf('?'));
    qint64 length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        r.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    if (!r.header("Content-Length").isNull())
        length = r.header("Content-Length").toLongLong();
    if (c->buffer.size() < headEnd + 4 + length)
        return;
    r.body = c->buffer.mid(headEnd + 4, length);
    c->buffer.remove(0, headEnd + 4 + length);
    m_requests.append(r);

    QList<HttpAnswer> &answers = m_answers[r.path];
    HttpAnswer answer = answers.isEmpty() ? HttpAnswer::body("no answer for " + r.path, 404)
                        : answers.size() > 1 ? answers.takeFirst()
                                             : answers.first();
    c->answering = true;
    play(socket, answer, 0);
}

// The head goes out with the first chunk, or at the end: a stall or a drop
// before any chunk sends nothing at all.
void TestHttpServer::play(QTcpSocket *socket, const HttpAnswer &answer, int step)
{
    const bool headSent = std::any_of(answer.m_steps.begin(), answer.m_steps.begin() + step,
                                      [](const auto &s) { return std::holds_alternative<QByteArray>(s); });
    if (!headSent && step < answer.m_steps.size() && std::holds_alternative<QByteArray>(answer.m_steps[step]))
        socket->write(answer.head());
    for (; step < answer.m_steps.size(); ++step) {
        const auto &s = answer.m_steps[step];
        if (const auto *bytes = std::get_if<QByteArray>(&s)) {
            socket->write(*bytes);
        } else if (const auto *p = std::get_if<HttpAnswer::Pause>(&s)) {
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(p->ms, this, [this, guard, answer, step] {
                if (guard)
                    play(guard, answer, step + 1);
            });
            return;
        } else if (std::holds_alternative<HttpAnswer::Stall>(s)) {
            socket->flush();
            return;
        } else {
            // A clean close: what was sent arrives, then the end of the stream.
            socket->disconnectFromHost();
            return;
        }
    }
    if (!headSent && std::none_of(answer.m_steps.begin(), answer.m_steps.end(),
                                  [](const auto &s) { return std::holds_alternative<QByteArray>(s); }))
        socket->write(answer.head());
    if (answer.m_length < 0) {
        socket->disconnectFromHost();
        return;
    }
    if (Connection *c = m_connections.value(socket)) {
        c->answering = false;
        if (!c->buffer.isEmpty())
            QTimer::singleShot(0, this, [this, guard = QPointer<QTcpSocket>(socket)] {
                if (guard)
                    serve(guard);
            });
    }
}

} // namespace testsupport
