#include "wv/webserver/WebServerConnection.h"

#include "Int21h.h"
#include "JSON2.h"

#include "platform/Log.h"

#include <QPointer>
#include <QTimerEvent>

namespace {
const QByteArray kContentType = QByteArrayLiteral("Content-Type: application/json; charset=utf-8\n");
// How long a written reply may take to leave before the socket is dropped.
constexpr int kCloseMs = 10000;

bool isDigits(QByteArrayView text)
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
QByteArray headerSafe(QByteArrayView value)
{
    QByteArray out;
    for (char c : value) {
        if (c != '\r' && c != '\n' && c != '\0')
            out.append(c);
    }
    return out.trimmed();
}

// Whether the header name `name` is `lowerName`, in any case of its
// ASCII letters.
bool isHeader(QByteArrayView name, QByteArrayView lowerName)
{
    if (name.size() != lowerName.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != lowerName[i])
            return false;
    }
    return true;
}
} // namespace

template <typename Step>
void WebServerConnection::handle(Step step)
{
    ++m_handling;
    step();
    if (--m_handling > 0)
        return;
    if (m_state == State::Closed)
        delete this;
    else
        keepDeadline();
}

void WebServerConnection::keepDeadline()
{
    // From its acceptance on: a connection that sends nothing has the
    // deadline of one that sends slowly.
    if (m_state == m_deadlineFor)
        return;
    m_deadlineFor = m_state;
    // Precise: a coarse timer may end a connection up to a twentieth early.
    const auto start = [this](int ms) { m_deadlineTimer.start(ms, Qt::PreciseTimer, this); };
    switch (m_state) {
    case State::Reading:
        start(m_limits.requestMs);
        break;
    case State::Delivered:
        start(m_limits.replyMs);
        break;
    case State::Replied:
    case State::Draining:
        start(kCloseMs);
        break;
    case State::Closed:
        break;
    }
}

void WebServerConnection::take(qintptr descriptor, const WebServerLimits &limits, RequestHandler onRequest,
                               QObject *parent)
{
    // The request is often there already: it is read at once, without a
    // round through the event loop.
    auto *connection = new WebServerConnection(descriptor, limits, std::move(onRequest), parent);
    connection->handle([connection] { connection->onReadable(); });
}

WebServerConnection::WebServerConnection(qintptr descriptor, const WebServerLimits &limits,
                                         RequestHandler onRequest, QObject *parent)
    : QObject(parent)
    , m_socket(
          descriptor, [this] { handle([this] { onReadable(); }); }, [this] { handle([this] { sendPending(); }); })
    , m_limits(limits)
    , m_onRequest(std::move(onRequest))
{
}

void WebServerConnection::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    handle([this, id] {
        if (id == m_idleTimer.timerId()) {
            m_idleTimer.stop();
            if (m_state == State::Reading)
                takeAsItStands();
        } else if (id == m_deadlineTimer.timerId()) {
            m_deadlineTimer.stop();
            m_deadlineFor = State::Closed;
            switch (m_state) {
            case State::Reading:
                if (m_data.isEmpty())
                    close(); // nothing was asked: there is nothing to answer
                else
                    takeAsItStands();
                break;
            case State::Delivered:
                platform::Log::line(QStringLiteral("WebServer: no reply within %1 ms, failing the request")
                                        .arg(m_limits.replyMs));
                sendFailure();
                break;
            case State::Replied: // the reply did not leave in time
            case State::Draining: // the client did not end its side in time
                close();
                break;
            case State::Closed:
                break;
            }
        }
    });
}

void WebServerConnection::onReadable()
{
    using Input = platform::StreamSocket::Input;
    const qsizetype before = m_data.size();
    // Bytes after a complete request are read only to be dropped.
    const bool reading = m_state == State::Reading;
    const Input input = m_socket.read(m_data, reading ? m_limits.maxRequestBytes : 0);
    if (!reading) {
        m_dropped += m_data.size();
        m_data.clear();
    } else if (m_data.size() > before) {
        onArrived();
    }
    if (input == Input::Ended) {
        onInputEnded();
    } else if (input == Input::Failed) {
        close(); // the client has gone: nothing is answered
    } else if (m_state == State::Draining && m_dropped > m_limits.maxDrainBytes) {
        close(); // it sends without end: the rest meets a reset
    } else {
        // Further input, or its end, is looked for until the reply is out,
        // and after it until the client ends its side.
        m_socket.watchReadable(m_state == State::Reading || m_state == State::Delivered
                               || m_state == State::Draining);
    }
}

void WebServerConnection::onArrived()
{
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
            m_idleTimer.start(m_limits.idleMs, this);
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
    // Nothing more can come.
    m_inputEnded = true;
    m_socket.watchReadable(false);
    if (m_state == State::Draining) {
        close();
        return;
    }
    // A request already handed over gets its reply on the open write side.
    if (m_state != State::Reading)
        return;
    if (m_data.isEmpty()) {
        // Nothing was asked: there is nothing to answer.
        close();
        return;
    }
    takeAsItStands();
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
        self->handle([connection = self.data(), answer, &response] {
            switch (answer) {
            case WebServerRequest::Answer::Success:
                connection->sendSuccess(response);
                break;
            case WebServerRequest::Answer::NotFound:
                connection->sendNotFound();
                break;
            case WebServerRequest::Answer::Failure:
                connection->sendFailure();
                break;
            }
        });
    }));
}

void WebServerConnection::sendSuccess(const QJsonValue &response)
{
    reply(QByteArrayLiteral("HTTP/1.1 200 OK\n"),
          !Int21h::isTruthy(response) ? QByteArrayLiteral("{}") : JSON2::stringifyUtf8(response));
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
    QByteArray bytes;
    bytes.reserve(statusLine.size() + kContentType.size() + body.size() + 64);
    bytes += statusLine;
    bytes += kContentType;
    if (fromOwnContent())
        bytes += "Access-Control-Allow-Origin: " + m_head.origin.toUtf8() + "\nVary: Origin\n";
    bytes += '\n';
    bytes += body;
    write(bytes);
}

void WebServerConnection::write(const QByteArray &bytes)
{
    // Only the first reply counts; a client that has gone gets nothing.
    if (m_state == State::Replied || m_state == State::Draining || m_state == State::Closed)
        return;
    m_state = State::Replied;
    m_idleTimer.stop();
    m_data.clear();
    m_socket.watchReadable(false);
    m_reply = bytes;
    sendPending();
}

void WebServerConnection::sendPending()
{
    while (m_written < m_reply.size()) {
        // The connection closes after the reply: its end goes out with it.
        const qsizetype n = m_socket.write(m_reply.constData() + m_written, m_reply.size() - m_written, true);
        if (n < 0) {
            close(); // the client has gone
            return;
        }
        m_written += n;
        if (m_written < m_reply.size()) {
            // The socket is full: the rest goes once it takes more.
            m_socket.watchWritable(true);
            return;
        }
    }
    if (m_inputEnded) {
        close();
        return;
    }
    // Closing with input unread would reset the connection, and a client
    // still sending (a request over the limit) would lose the reply: the
    // reply ends with the end of the output, and what still comes is read
    // and dropped until the client ends its side.
    m_socket.watchWritable(false);
    m_state = State::Draining;
    m_socket.shutdownWrite();
    m_socket.watchReadable(true);
}

void WebServerConnection::close()
{
    m_state = State::Closed;
    m_idleTimer.stop();
    m_deadlineTimer.stop();
    m_socket.close();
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

    // The lines of the head up to the blank line, read in place.
    const QByteArrayView text = QByteArrayView(data).first(blank);
    for (qsizetype from = 0, index = 0; from <= text.size(); ++index) {
        qsizetype to = text.indexOf('\n', from);
        if (to < 0)
            to = text.size();
        const QByteArrayView line = text.sliced(from, to - from);
        from = to + 1;
        if (index == 0) {
            const qsizetype space = line.indexOf(' ');
            head.method = (space < 0 ? line : line.first(space)).toByteArray();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArrayView name = line.first(colon).trimmed();
        const QByteArrayView rawValue = line.sliced(colon + 1);
        if (isHeader(name, "transfer-encoding")) {
            head.transferCoded = true;
        } else if (isHeader(name, "content-length")) {
            // A length that is not a number, or two that differ, leave the
            // request's end unknown: it fails.
            const QByteArray value = headerSafe(rawValue);
            if (!isDigits(value) || (head.contentLength >= 0 && value.toLongLong() != head.contentLength))
                head.valid = false;
            head.contentLength = value.toLongLong();
        } else if (isHeader(name, "origin") && head.origin.isNull()) {
            head.origin = QString::fromUtf8(headerSafe(rawValue));
        } else if (isHeader(name, "access-control-request-headers") && head.requestHeaders.isNull()) {
            head.requestHeaders = headerSafe(rawValue);
        }
    }
    return head;
}
