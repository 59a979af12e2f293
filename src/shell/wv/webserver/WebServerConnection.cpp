#include "wv/webserver/WebServerConnection.h"

#include "Int21h.h"

#include "platform/Log.h"

#include <QTcpSocket>

namespace {
const QByteArray kContentType = QByteArrayLiteral("Content-Type: application/json; charset=utf-8\n");
// How long a written reply may take to leave before the socket is dropped.
constexpr int kCloseMs = 10000;

bool isDigits(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A header value as it may be written back in a reply line.
QByteArray headerSafe(const QByteArray &value)
{
    QByteArray out;
    for (char c : value) {
        if (c != '\r' && c != '\n' && c != '\0')
            out.append(c);
    }
    return out.trimmed();
}
} // namespace

WebServerConnection::WebServerConnection(QTcpSocket *socket, const WebServer::Limits &limits,
                                         RequestHandler onRequest, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_limits(limits)
    , m_onRequest(std::move(onRequest))
{
    m_socket->setParent(this);
    m_idleTimer.setSingleShot(true);
    m_deadlineTimer.setSingleShot(true);

    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        if (m_state == State::Reading && m_head.end < 0)
            deliver(m_data);
    });
    connect(&m_deadlineTimer, &QTimer::timeout, this, [this] {
        switch (m_state) {
        case State::Reading:
            sendFailure();
            break;
        case State::Delivered:
            platform::Log::line(QStringLiteral("WebServer: no reply within %1 ms, failing the request")
                                    .arg(m_limits.replyMs));
            sendFailure();
            break;
        case State::Replied:
            m_socket->abort();
            break;
        }
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &WebServerConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &WebServerConnection::onDisconnected);
}

void WebServerConnection::onReadyRead()
{
    const QByteArray arrived = m_socket->readAll();
    if (m_state != State::Reading || arrived.isEmpty())
        return; // bytes after a complete request are ignored
    if (m_data.isEmpty())
        m_deadlineTimer.start(m_limits.requestMs);
    m_data.append(arrived);

    if (m_head.end < 0)
        m_head = parseHead(m_data);
    if (m_head.end < 0) {
        if (m_data.size() > m_limits.maxRequestBytes)
            sendFailure();
        else
            m_idleTimer.start(m_limits.idleMs);
        return;
    }
    m_idleTimer.stop();
    const qint64 total = m_head.end + m_head.contentLength;
    if (!m_head.valid || total > m_limits.maxRequestBytes) {
        sendFailure();
        return;
    }
    if (m_data.size() >= total)
        deliver(m_data.left(total));
}

void WebServerConnection::onDisconnected()
{
    // A client that stops sending without ending its header block has said
    // all it will: its request is taken as it stands. One that leaves in the
    // middle of an announced body gets nothing.
    if (m_state == State::Reading && !m_data.isEmpty() && m_head.end < 0)
        deliver(m_data);
    m_idleTimer.stop();
    m_deadlineTimer.stop();
    deleteLater();
}

void WebServerConnection::deliver(QByteArray request)
{
    m_idleTimer.stop();
    m_state = State::Delivered;
    m_deadlineTimer.start(m_limits.replyMs);
    m_data.clear();

    if (!m_head.origin.isNull() && m_head.method == "OPTIONS") {
        if (!fromOwnContent()) {
            sendNotFound();
            return;
        }
        QByteArray bytes = QByteArrayLiteral("HTTP/1.1 204 No Content\n");
        bytes += "Access-Control-Allow-Origin: " + m_head.origin.toUtf8() + '\n';
        bytes += "Access-Control-Allow-Methods: GET, POST, PUT, DELETE, OPTIONS\n";
        if (!m_head.requestHeaders.isEmpty())
            bytes += "Access-Control-Allow-Headers: " + m_head.requestHeaders + '\n';
        bytes += "Access-Control-Max-Age: 600\nVary: Origin\n\n";
        write(bytes);
        return;
    }
    m_onRequest(*this, QString::fromUtf8(request));
}

void WebServerConnection::sendSuccess(const QJsonValue &response)
{
    reply(QByteArrayLiteral("HTTP/1.1 200 OK\n"),
          !Int21h::isTruthy(response) ? QByteArrayLiteral("{}") : Int21h::jsonEncode(response).toUtf8());
}

void WebServerConnection::sendNotFound()
{
    reply(QByteArrayLiteral("HTTP/1.1 404 Not Found\n"), QByteArrayLiteral("null"));
}

void WebServerConnection::sendFailure()
{
    reply(QByteArrayLiteral("HTTP/1.1 500 Internal server error\n"), QByteArrayLiteral("null"));
}

void WebServerConnection::reply(const QByteArray &statusLine, const QByteArray &body)
{
    QByteArray bytes = statusLine + kContentType;
    if (fromOwnContent())
        bytes += "Access-Control-Allow-Origin: " + m_head.origin.toUtf8() + "\nVary: Origin\n";
    bytes += '\n';
    bytes += body;
    write(bytes);
}

void WebServerConnection::write(const QByteArray &bytes)
{
    if (m_state == State::Replied)
        return;
    m_state = State::Replied;
    m_idleTimer.stop();
    m_data.clear();
    // A client that has gone gets nothing; its reply is dropped.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_deadlineTimer.start(kCloseMs);
    m_socket->write(bytes);
    m_socket->flush();
    m_socket->disconnectFromHost();
}

bool WebServerConnection::fromOwnContent() const
{
    return m_head.origin == QLatin1String("file://") || m_head.origin == QLatin1String("null");
}

WebServerConnection::Head WebServerConnection::parseHead(const QByteArray &data)
{
    Head head;
    const auto [blank, blankLength] = blankLine(data);
    if (blank < 0)
        return head;
    head.end = blank + blankLength;

    const QList<QByteArray> lines = data.left(blank).split('\n');
    head.method = lines.value(0).left(lines.value(0).indexOf(' '));
    bool haveLength = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = headerSafe(line.mid(colon + 1));
        if (name == "content-length") {
            // A length that is not a number, or two that differ, leave the
            // request's end unknown: it fails.
            if (!isDigits(value) || (haveLength && value.toLongLong() != head.contentLength))
                head.valid = false;
            head.contentLength = value.toLongLong();
            haveLength = true;
        } else if (name == "origin" && head.origin.isNull()) {
            head.origin = QString::fromUtf8(value);
        } else if (name == "access-control-request-headers" && head.requestHeaders.isNull()) {
            head.requestHeaders = value;
        }
    }
    return head;
}
