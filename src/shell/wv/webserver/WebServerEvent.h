#pragma once

#include "platform/events/Event.h"

#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>

// One request of the local service server waiting for its reply; its type
// is the service key "/" + bridge + "/" + service.
//
// Copies share the one reply: a handler that answers later keeps a copy
// (for example in its reply callback). The first SendResponse or
// SendResponseError is written, later ones do nothing. When the last copy
// goes away without a reply (its holder was destroyed, or the handler
// dropped it), the failure reply is sent, so no connection waits on a
// handler that can no longer answer.
class WebServerEvent : public platform::Event {
public:
    // Where the reply goes: success with its value, or failure.
    using Replier = std::function<void(bool success, const QJsonValue &response)>;

    WebServerEvent(const QString &bridge, const QString &service, const QString &action,
                   const QJsonValue &request, Replier replier);

    // First path segment: the bridge id.
    const QString &bridge() const { return m_bridge; }
    // Second path segment: the service name.
    const QString &service() const { return m_service; }
    // Third path segment, null when the path has fewer than three.
    const QString &action() const { return m_action; }
    // "/" + bridge + "/" + service + "/" + action.
    const QString &uri() const { return m_uri; }
    // The decoded request body, null when empty or not JSON.
    const QJsonValue &request() const { return m_request; }

    // Writes the success reply for `response` and closes the connection.
    void SendResponse(const QJsonValue &response = QJsonValue()) const;
    // Writes the failure reply and closes the connection.
    void SendResponseError() const;

    static QString serviceKey(const QString &bridge, const QString &service);

private:
    class Reply;

    QString m_bridge;
    QString m_service;
    QString m_action;
    QString m_uri;
    QJsonValue m_request;
    std::shared_ptr<Reply> m_reply;
};
