#pragma once

#include "wv/webserver/WebServer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <type_traits>
#include <utility>

class QAbstractSocket;

// One accepted connection of the local service server. It gathers one
// request, hands its bytes over once, writes exactly one reply and closes.
//
// A request is its header block up to the blank line and then its body:
// the bytes that Content-Length announces, or, without a length, what has
// arrived when the client half-closes or stops sending (idle). A body in a
// transfer coding (chunked) is refused. A header block that never ends is
// taken as it stands when the client half-closes or the request deadline
// passes. A client that has half-closed still gets its reply.
//
// Pages of the app's own local content (Origin "file://" or "null") get the
// cross-origin headers their engine asks for; their OPTIONS preflights are
// answered here without reaching any handler.
class WebServerConnection : public QObject {
    Q_OBJECT
public:
    using RequestHandler = std::function<void(WebServerConnection &connection, const QByteArray &request)>;

    // Takes over the accepted connection `descriptor`; deletes itself once
    // it is closed.
    WebServerConnection(qintptr descriptor, const WebServer::Limits &limits, RequestHandler onRequest,
                        QObject *parent);

    void sendSuccess(const QJsonValue &response);
    void sendNotFound();
    void sendFailure();

    // Where the head of a request ends: the first "\r\n\r\n", or else the
    // first "\n\n". The position of that blank line and its length; a
    // position of -1 when there is neither.
    template <typename Text>
    static std::pair<qsizetype, qsizetype> blankLine(const Text &text)
    {
        using Pattern = std::conditional_t<std::is_same_v<Text, QString>, QLatin1String, QByteArrayView>;
        const qsizetype crlf = text.indexOf(Pattern("\r\n\r\n"));
        if (crlf >= 0)
            return {crlf, 4};
        return {text.indexOf(Pattern("\n\n")), 2};
    }

private:
    enum class State { Reading, Delivered, Replied };

    struct Head {
        qsizetype end = -1; // bytes up to and with the blank line; -1 while incomplete
        qint64 contentLength = -1; // -1 when no length is announced
        bool valid = true;
        bool transferCoded = false;
        QByteArray method;
        QString origin;
        QByteArray requestHeaders;
    };

    void onReadyRead();
    void onInputEnded();
    void onDisconnected();
    // What has arrived is the whole request, if the head allows that.
    void takeAsItStands();
    void deliver(QByteArray request);
    void reply(const QByteArray &statusLine, const QByteArray &body);
    void write(const QByteArray &bytes);
    bool fromOwnContent() const;
    bool isPreflight() const;
    static Head parseHead(const QByteArray &data);

    QAbstractSocket *m_socket;
    WebServer::Limits m_limits;
    RequestHandler m_onRequest;
    State m_state = State::Reading;
    QByteArray m_data;
    Head m_head;
    QTimer m_idleTimer;
    QTimer m_deadlineTimer;
};
