#pragma once

#include "wv/webserver/WebServerLimits.h"
#include "wv/webserver/WebServerRequest.h"

#include "platform/net/StreamSocket.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>

// One accepted connection of the local service server. It gathers one
// request, hands it over framed (WebServerRequest) once, writes exactly one
// reply and closes.
//
// A request is its header block up to the blank line and then its body:
// the bytes that Content-Length announces, or, without a length, what has
// arrived when the client half-closes or stops sending (idle). A body in a
// transfer coding (chunked) is refused. A header block that never ends is
// taken as it stands when the client half-closes or the request deadline
// passes; a connection on which nothing arrives is closed at that deadline.
// A client that has half-closed still gets its reply. After the reply the
// server ends its output and reads what the client still sends, up to a
// bound, until the client ends its side: so a client that sends more than
// the limit gets the failure reply, not a reset.
//
// Pages of the app's own local content (Origin "file://" or "null") get the
// cross-origin headers their engine asks for; their OPTIONS preflights are
// answered here without reaching any handler.
class WebServerConnection : public QObject {
    Q_OBJECT
public:
    // The request's replier writes to this connection while it is open.
    using RequestHandler = std::function<void(const WebServerRequest &request)>;

    // Takes over the accepted connection `descriptor` and reads what has
    // arrived of its request. The connection deletes itself once it is
    // closed, which may be before this returns.
    static void take(qintptr descriptor, const WebServerLimits &limits, RequestHandler onRequest,
                     QObject *parent);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Draining: the reply is out with the end of the output, and what the
    // client still sends is dropped until it ends its side.
    enum class State { Reading, Delivered, Replied, Draining, Closed };

    struct Head {
        qsizetype end = -1; // bytes up to and with the blank line; -1 while incomplete
        qint64 contentLength = -1; // -1 when no length is announced
        bool valid = true;
        bool transferCoded = false;
        QByteArray method;
        QString origin;
        QByteArray requestHeaders;
    };

    WebServerConnection(qintptr descriptor, const WebServerLimits &limits, RequestHandler onRequest,
                        QObject *parent);

    // Runs `step` as one event of this connection (every change of it is
    // one): once the outermost of its events ends, a connection that has
    // closed is deleted, and one that is still open has the deadline of
    // its state running.
    template <typename Step>
    void handle(Step step);
    void keepDeadline();
    void onReadable();
    // Bytes of the request have arrived.
    void onArrived();
    void onInputEnded();
    // What has arrived is the whole request, if the head allows that.
    void takeAsItStands();
    void deliver(QByteArray request);
    void sendSuccess(const QJsonValue &response);
    void sendNotFound();
    void sendFailure();
    void reply(const QByteArray &statusLine, const QByteArray &body);
    void write(const QByteArray &bytes);
    void sendPending();
    void close();
    bool fromOwnContent() const;
    bool isPreflight() const;
    static Head parseHead(const QByteArray &data);

    platform::StreamSocket m_socket;
    WebServerLimits m_limits;
    RequestHandler m_onRequest;
    State m_state = State::Reading;
    // Events of this connection under way (nested ones included).
    int m_handling = 0;
    // The request read so far.
    QByteArray m_data;
    Head m_head;
    // The reply, and how much of it has been written.
    QByteArray m_reply;
    qsizetype m_written = 0;
    // The client has ended its side.
    bool m_inputEnded = false;
    // Bytes read and dropped after the request.
    qint64 m_dropped = 0;
    QBasicTimer m_idleTimer;
    QBasicTimer m_deadlineTimer;
    // The state whose deadline is running; Closed while none is.
    State m_deadlineFor = State::Closed;
};
