#include "wv/webserver/WebServer.h"

#include "Int21h.h"
#include "wv/webserver/WebServerConnection.h"
#include "wv/webserver/WebServerEvent.h"
#include "wv/webserver/WebServerRequest.h"
#include "wv/webserver/WebServerListener.h"

#include "platform/Log.h"
#include "platform/app/Platform.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QTcpServer>

namespace {
constexpr int kLastPort = 65535;

// The request value of a body: null when it is empty, not UTF-8 or not JSON.
QJsonValue requestValue(const QByteArray &body)
{
    // The flag keeps a leading byte order mark in the text as U+FEFF instead of dropping it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(body);
    if (utf8.hasError())
        return QJsonValue(QJsonValue::Null);
    return Int21h::jsonDecode(Int21h::trim(text));
}
} // namespace

WebServer &WebServer::that()
{
    // Parented to the application, so that it closes before the event
    // system goes away.
    static QPointer<WebServer> server;
    // The QPointer turns null when the application deletes the server, so a later call creates a
    // new one rather than returning a dangling reference.
    if (!server)
        server = new WebServer(DEFAULT_PORT, QCoreApplication::instance());
    return *server;
}

WebServer::WebServer(int startPort, QObject *parent)
    : WebServer(startPort, Limits(), parent)
{
}

WebServer::WebServer(int startPort, const Limits &limits, QObject *parent)
    : EventDispatcher(parent)
    , m_port(startPort)
    , m_uid(Int21h::NewGuid())
    , m_limits(limits)
{
    open();
}

WebServer::~WebServer() = default;

void WebServer::open()
{
    if (m_status == 1 && listenerAlive())
        return;
    m_status = 0;
    delete m_listener;

    for (;;) {
        auto *listener = new WebServerListener(this);
        if (listener->start(quint16(m_port))) {
            m_listener = listener;
            connect(listener, &WebServerListener::accepted, this, &WebServer::serve);
            platform::Log::line(QStringLiteral("Listening on port ") + QString::number(m_port));
            m_status = 1;
            watchActivation();
            return;
        }
        platform::Log::line(QStringLiteral("WebServer: port %1: %2").arg(m_port).arg(listener->errorString()));
        delete listener;
        if (m_port >= kLastPort) {
            platform::Log::line(QStringLiteral("WebServer: no port left to listen on"));
            return;
        }
        ++m_port;
    }
}

void WebServer::watchActivation()
{
    // One subscription, however often the listener is reopened: every
    // activation of the app re-checks the listener.
    auto *platform = platform::Platform::current();
    // Without a platform the flag stays false, so a later successful open can still subscribe.
    if (m_watchingActivation || !platform)
        return;
    m_watchingActivation = true;
    platform->application().addEventListener(platform::Application::ACTIVATE, this, &WebServer::onActivate);
}

void WebServer::onActivate(platform::Event &)
{
    open();
}

bool WebServer::listenerAlive()
{
    // While the listener holds the port no second socket can bind it.
    QTcpServer probe;
    // A probe that binds proves that nobody is listening there, whatever m_status says.
    if (probe.listen(QHostAddress::LocalHost, quint16(m_port))) {
        probe.close();
        return false;
    }
    // The port may be held by someone else while ours was closed.
    if (!m_listener || !m_listener->isListening())
        return false;
    platform::Log::line(QStringLiteral(">>>>> ") + m_uid + QLatin1Char(' ') + QString::number(m_status)
                        + QLatin1Char(' ') + probe.errorString());
    return true;
}

void WebServer::serve(qintptr descriptor)
{
    WebServerConnection::take(
        descriptor, m_limits, [this](const WebServerRequest &request) { handleRequest(request); }, this);
}

void WebServer::handleRequest(const WebServerRequest &request)
{
    const QJsonValue value = requestValue(request.body());
    const QStringList pieces = Int21h::strTokens(request.path(), QStringLiteral("/"));
    // Checked before an event exists: an event dropped unanswered sends the failure reply, not the
    // not-found one.
    if (pieces.size() < 2 || !hasEventListener(WebServerEvent::serviceKey(pieces[0], pieces[1]))) {
        request.reply(WebServerRequest::Answer::NotFound);
        return;
    }

    // For "/b1/default/hello" the key is "/b1/default" and the action "hello"; without a third
    // piece, value(2) gives a null action. The lambda copies the request, so a handler may answer
    // after this method has returned.
    WebServerEvent event(pieces[0], pieces[1], pieces.value(2), value,
                         [request](bool success, const QJsonValue &response) {
                             request.reply(success ? WebServerRequest::Answer::Success
                                                   : WebServerRequest::Answer::Failure,
                                           response);
                         });
    try {
        dispatchEvent(event);
    } catch (...) {
        // Has no effect when the handler had already replied before it threw.
        event.SendResponseError();
    }
}
