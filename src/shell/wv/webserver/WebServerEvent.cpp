#include "wv/webserver/WebServerEvent.h"

// The reply shared by the copies of one event; it goes out once.
class WebServerEvent::Reply {
public:
    explicit Reply(Replier replier) : m_replier(std::move(replier)) {}
    ~Reply() { send(false, QJsonValue()); }

    void send(bool success, const QJsonValue &response)
    {
        if (!m_replier)
            return;
        // Cleared first, so that a replier that drops the last copy of the
        // event cannot run a second time.
        Replier replier = std::move(m_replier);
        m_replier = nullptr;
        replier(success, response);
    }

private:
    Replier m_replier;
};

WebServerEvent::WebServerEvent(const QString &bridge, const QString &service, const QString &action,
                               const QJsonValue &request, Replier replier)
    : Event(serviceKey(bridge, service))
    , m_bridge(bridge)
    , m_service(service)
    , m_action(action)
    , m_uri(type() + QLatin1Char('/') + action)
    , m_request(request)
    , m_reply(std::make_shared<Reply>(std::move(replier)))
{
}

void WebServerEvent::SendResponse(const QJsonValue &response) const
{
    m_reply->send(true, response);
}

void WebServerEvent::SendResponseError() const
{
    m_reply->send(false, QJsonValue());
}

QString WebServerEvent::serviceKey(const QString &bridge, const QString &service)
{
    return QLatin1Char('/') + bridge + QLatin1Char('/') + service;
}
