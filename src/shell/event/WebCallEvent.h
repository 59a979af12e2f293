#pragma once

#include "event/IEventResponse.h"
#include "web/IWebCallResult.h"

#include "platform/events/Event.h"

#include <QPointer>

// The completion event of a WebCall. It keeps the call, the caller's event
// data and the status report the call held when it fired; copies carry the
// same three. The body readers read through the call's IWebCallResult, so
// a specialisation's own readers are the ones used.
class WebCallEvent : public platform::Event, public IEventResponse {
public:
    static inline const QString LOAD_COMPLETED = QStringLiteral("WebCallEvent.loadCompleted");

    // `call` is the web call that fires the event (an IWebCallResult).
    WebCallEvent(const QString &type, QObject *call, QVariant eventData,
                 std::optional<IWebCallResult::StatusReport> status);

    // The call that fired the event; null once it is destroyed.
    IWebCallResult *WebCall() const { return qobject_cast<IWebCallResult *>(m_call.data()); }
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
    std::optional<QList<IWebCallResult::Header>> responseHeaders() const;
    // The value of the first header named exactly `headerName` (case matters);
    // null when none matches.
    QString getResponseHeaderValue(const QString &headerName) const;

private:
    QPointer<QObject> m_call;
    QVariant m_eventData;
    std::optional<IWebCallResult::StatusReport> m_status;
};
