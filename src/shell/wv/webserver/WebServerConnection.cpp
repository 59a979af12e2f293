#include "wv/webserver/WebServerConnection.h"

#include "Int21h.h"

#include "platform/Log.h"

#include <QAbstractSocket>
#include <QPointer>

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

WebServerConnection::WebServerConnection(qintptr descriptor, const WebServerLimits &limits,
                                         RequestHandler onRequest, QObject *parent)
    : QObject(parent)
    , m_socket(new QAbstractSocket(QAbstractSocket::TcpSocket, this))
    , m_limits(limits)
    , m_onRequest(std::move(onRequest))
{
    m_idleTimer.setSingleShot(true);
    m_deadlineTimer.setSingleShot(true);

    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        if (m_state == State::Reading)
            takeAsItStands();
    });
    connect(&m_deadlineTimer, &QTimer::timeout, this, [this] {
        switch (m_state) {
        case State::Reading:
            takeAsItStands();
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
    connect(m_socket, &QAbstractSocket::readyRead, this, &WebServerConnection::onReadyRead);
    connect(m_socket, &QAbstractSocket::disconnected, this, &WebServerConnection::onDisconnected);

    // Unbuffered, the socket reads only when asked: the end of the client's
    // input is seen here instead of being taken by the socket for the end of
    // the connection, and the write side stays open for the reply.
    if (!m_socket->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState,
                                       QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        platform::Log::line(QStringLiteral("WebServer: cannot take a connection: ") + m_socket->errorString());
        deleteLater();
    }
}

void WebServerConnection::onReadyRead()
{
    const qint64 available = m_socket->bytesAvailable();
    if (available <= 0) {
        // Readable with nothing to read: the client has ended its input.
        onInputEnded();
        return;
    }
    const QByteArray arrived = m_socket->read(available);
    if (m_state != State::Reading || arrived.isEmpty())
        return; // bytes after a complete request are dropped
    if (m_data.isEmpty())
        m_deadlineTimer.start(m_limits.requestMs);
    m_data.append(arrived);

    if (m_head.end < 0) {
        m_head = parseHead(m_data);
        if (m_head.end < 0) {
            // The rest of the head may still come, up to the deadline.
            if (m_data.size() > m_limits.maxRequestBytes)
                sendFailure();
            return;
        }
        if (!m_head.valid || m_head.transferCoded) {
            sendFailure();
            return;
        }
        if (isPreflight()) {
            deliver(m_data.left(m_head.end));
            return;
        }
    }
    if (m_head.contentLength < 0) {
        // No length: the body is what has arrived once the client stops.
        if (m_data.size() > m_limits.maxRequestBytes)
            sendFailure();
        else
            m_idleTimer.start(m_limits.idleMs);
        return;
    }
    const qint64 total = m_head.end + m_head.contentLength;
    if (total > m_limits.maxRequestBytes)
        sendFailure();
    else if (m_data.size() >= total)
        deliver(m_data.left(total));
}

void WebServerConnection::onInputEnded()
{
    // A request already handed over gets its reply on the open write side.
    if (m_state != State::Reading)
        return;
    if (m_data.isEmpty()) {
        // Nothing was asked: there is nothing to answer.
        m_state = State::Replied;
        m_deadlineTimer.stop();
        m_socket->disconnectFromHost();
        return;
    }
    takeAsItStands();
}

void WebServerConnection::onDisconnected()
{
    m_idleTimer.stop();
    m_deadlineTimer.stop();
    deleteLater();
}

void WebServerConnection::takeAsItStands()
{
    // An announced body that did not all come cannot be given as sent.
    if (m_head.end >= 0 && m_head.contentLength >= 0)
        sendFailure();
    else
        deliver(m_data);
}

void WebServerConnection::deliver(QByteArray request)
{
    m_idleTimer.stop();
    m_state = State::Delivered;
    m_deadlineTimer.start(m_limits.replyMs);
    m_data.clear();

    if (isPreflight()) {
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
    QPointer<WebServerConnection> self(this);
    m_onRequest(WebServerRequest(request, [self](WebServerRequest::Answer answer, const QJsonValue &response) {
        if (!self)
            return; // the client has gone
        switch (answer) {
        case WebServerRequest::Answer::Success:
            self->sendSuccess(response);
            break;
        case WebServerRequest::Answer::NotFound:
            self->sendNotFound();
            break;
        case WebServerRequest::Answer::Failure:
            self->sendFailure();
            break;
        }
    }));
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

bool WebServerConnection::isPreflight() const
{
    return !m_head.origin.isNull() && m_head.method == "OPTIONS";
}

bool WebServerConnection::fromOwnContent() const
{
    return m_head.origin == QLatin1String("file://") || m_head.origin == QLatin1String("null");
}

WebServerConnection::Head WebServerConnection::parseHead(const QByteArray &data)
{
    Head head;
    const auto [blank, blankLength] = WebServerRequest::blankLine(data);
    if (blank < 0)
        return head;
    head.end = blank + blankLength;

    const QList<QByteArray> lines = data.left(blank).split('\n');
    head.method = lines.value(0).left(lines.value(0).indexOf(' '));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = headerSafe(line.mid(colon + 1));
        if (name == "transfer-encoding") {
            head.transferCoded = true;
        } else if (name == "content-length") {
            // A length that is not a number, or two that differ, leave the
            // request's end unknown: it fails.
            if (!isDigits(value) || (head.contentLength >= 0 && value.toLongLong() != head.contentLength))
                head.valid = false;
            head.contentLength = value.toLongLong();
        } else if (name == "origin" && head.origin.isNull()) {
            head.origin = QString::fromUtf8(value);
        } else if (name == "access-control-request-headers" && head.requestHeaders.isNull()) {
            head.requestHeaders = value;
        }
    }
    return head;
}
