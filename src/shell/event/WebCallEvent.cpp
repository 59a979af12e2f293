/*
 * Answers questions about a finished web call from two sources. The body readers and Success() ask
 * the live call through WebCall() and fall back to a neutral value once it is gone, while the
 * status and headers come from the report stored in the event and stay readable after the call is
 * destroyed. A listener that needs the body must therefore read it while the call exists.
 */
#include "event/WebCallEvent.h"

WebCallEvent::WebCallEvent(const QString &type, QObject *call, QVariant eventData,
                           std::optional<IWebCallResult::StatusReport> status)
    : platform::Event(type), m_call(call), m_eventData(std::move(eventData)), m_status(std::move(status))
{
}

bool WebCallEvent::Success() const
{
    // A destroyed call counts as not successful, whatever the stored status says.
    const IWebCallResult *call = WebCall();
    return call && call->Success();
}

QString WebCallEvent::ResponseType() const
{
    const IWebCallResult *call = WebCall();
    return call ? call->ResponseType() : IWebCallResult::RESPONSE_TYPE_TEXT;
}

QVariant WebCallEvent::Response() const
{
    const IWebCallResult *call = WebCall();
    return call ? call->Response() : QVariant();
}

QString WebCallEvent::ResponseAsText() const
{
    const IWebCallResult *call = WebCall();
    return call ? call->ResponseAsText() : QString();
}

QByteArray WebCallEvent::ResponseAsBinary() const
{
    const IWebCallResult *call = WebCall();
    return call ? call->ResponseAsBinary() : QByteArray();
}

QDomDocument WebCallEvent::ResponseAsXML() const
{
    const IWebCallResult *call = WebCall();
    return call ? call->ResponseAsXML() : QDomDocument();
}

QJsonValue WebCallEvent::ResponseAsJSON() const
{
    const IWebCallResult *call = WebCall();
    return call ? call->ResponseAsJSON() : QJsonValue(QJsonValue::Null);
}

int WebCallEvent::httpStatus() const
{
    return m_status ? m_status->status : -1;
}

std::optional<QList<IWebCallResult::Header>> WebCallEvent::responseHeaders() const
{
    if (!m_status)
        return std::nullopt;
    // May be an empty list, which is distinct from no report at all.
    return m_status->headers;
}

QString WebCallEvent::getResponseHeaderValue(const QString &headerName) const
{
    if (!m_status)
        return {};
    for (const auto &header : m_status->headers) {
        if (header.first == headerName)
            return header.second;
    }
    return {};
}
