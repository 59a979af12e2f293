#pragma once

#include "wv/webserver/WebServerLimits.h"

#include "platform/events/EventDispatcher.h"

#include <QPointer>
#include <QString>

class WebServerRequest;
class WebServerListener;

// The local service server: one HTTP listener on 127.0.0.1 for the pages of
// the app. A request for /<bridge id>/<service>/<action> goes, as a
// WebServerEvent, to the handler registered under the service key
// "/" + bridge id + "/" + service; the handler replies through the event.
//
// Handlers are the listeners of this dispatcher, registered under their
// service key, e.g.
//   server.addEventListener(WebServerEvent::serviceKey(id, name), this, &Bridge::onRequest);
// A handler registered twice under one key is kept once, and goes away with
// its owner. A key without handler gets the not-found reply.
class WebServer : public platform::EventDispatcher {
    Q_OBJECT
public:
    static constexpr int DEFAULT_PORT = 9889;

    // Bounds on one connection.
    using Limits = WebServerLimits;

    // The one server of the process; the first call creates it and opens it,
    // so that port() is known when the call returns.
    static WebServer &that();

    // A server of its own that searches from `startPort` upward; it opens at
    // once. Tests use it to stay off the default port.
    explicit WebServer(int startPort = DEFAULT_PORT, QObject *parent = nullptr);
    WebServer(int startPort, const Limits &limits, QObject *parent = nullptr);
    ~WebServer() override;

    // The port bound to, or about to be tried. Never lowered.
    int port() const { return m_port; }
    // 1 while a listener is open, 0 otherwise.
    int status() const { return m_status; }
    const QString &uid() const { return m_uid; }

    // Opens the listener when it is not open. Call it on every activation
    // of the app: a live listener is kept, a dead one is replaced on the
    // same port when that port can still be bound.
    void open();

    // Serves the connection `descriptor` (non-blocking) as it serves an
    // accepted one: reads its request at once, and owns and closes it. For
    // connections made elsewhere, e.g. one end of a socket pair.
    void serve(qintptr descriptor);

private:
    void watchActivation();
    void onActivate(platform::Event &);
    bool listenerAlive();
    void handleRequest(const WebServerRequest &request);

    int m_port;
    int m_status = 0;
    QString m_uid;
    Limits m_limits;
    QPointer<WebServerListener> m_listener;
    bool m_watchingActivation = false;
};
