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

class QTcpSocket;

// One accepted connection of the local service server. It gathers one
// request (the header block up to its blank line and the body that
// Content-Length announces), hands its text over once, writes exactly one
// reply and closes. Pages of the app's own local content (Origin "file://"
// or "null") get the cross-origin headers their engine asks for; their
// OPTIONS preflights are answered here without reaching any handler.
class WebServerConnection : public QObject {
    Q_OBJECT
public:
    using RequestHandler = std::function<void(WebServerConnection &connection, const QString &text)>;

    // Takes ownership of `socket`; deletes itself once the socket closes.
    WebServerConnection(QTcpSocket *socket, const WebServer::Limits &limits, RequestHandler onRequest,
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
        qint64 contentLength = 0;
        bool valid = true;
        QByteArray method;
        QString origin;
        QByteArray requestHeaders;
    };

    void onReadyRead();
    void onDisconnected();
    void deliver(QByteArray request);
    void reply(const QByteArray &statusLine, const QByteArray &body);
    void write(const QByteArray &bytes);
    bool fromOwnContent() const;
    static Head parseHead(const QByteArray &data);

    QTcpSocket *m_socket;
    WebServer::Limits m_limits;
    RequestHandler m_onRequest;
    State m_state = State::Reading;
    QByteArray m_data;
    Head m_head;
    QTimer m_idleTimer;
    QTimer m_deadlineTimer;
};
