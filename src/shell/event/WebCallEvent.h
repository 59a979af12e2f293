#pragma once

#include "event/IEventResponse.h"
#include "web/WebCall.h"

#include "platform/events/Event.h"

#include <QPointer>

// The completion event of a WebCall. It keeps the call, the caller's event
// data and the status report the call held when it fired; copies carry the
// same three. The body readers read through the call.
class WebCallEvent : public platform::Event, public IEventResponse {
public:
    static inline const QString LOAD_COMPLETED = QStringLiteral("WebCallEvent.loadCompleted");

    WebCallEvent(const QString &type, ::WebCall *call, QVariant eventData,
                 std::optional<::WebCall::StatusReport> status);

    // The call that fired the event; null once it is destroyed.
    ::WebCall *WebCall() const { return m_call; }
    const QVariant &EventData() const { return m_eventData; }
    bool Success() const override;
    QString ResponseType() const;

    QVariant Response() const;
    QString ResponseAsText() const;
    QByteArray ResponseAsBinary() const;
    // Null when the body does not parse.
    QDomDocument ResponseAsXML() const;
    QJsonValue ResponseAsJSON() const;

    // -1 when no status report arrived.
    int httpStatus() const;
    // None when no status report arrived.
    std::optional<QList<::WebCall::Header>> responseHeaders() const;
    // The value of the first header named exactly `headerName` (case matters);
    // null when none matches.
    QString getResponseHeaderValue(const QString &headerName) const;

private:
    QPointer<::WebCall> m_call;
    QVariant m_eventData;
    std::optional<::WebCall::StatusReport> m_status;
};
