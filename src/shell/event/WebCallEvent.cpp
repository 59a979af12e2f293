#include "event/WebCallEvent.h"

WebCallEvent::WebCallEvent(const QString &type, ::WebCall *call, QVariant eventData,
                           std::optional<::WebCall::StatusReport> status)
    : platform::Event(type), m_call(call), m_eventData(std::move(eventData)), m_status(std::move(status))
{
}

bool WebCallEvent::Success() const
{
    return m_call && m_call->Success();
}

QString WebCallEvent::ResponseType() const
{
    return m_call ? m_call->ResponseType() : ::WebCall::RESPONSE_TYPE_TEXT;
}

QVariant WebCallEvent::Response() const
{
    return m_call ? m_call->Response() : QVariant();
}

QString WebCallEvent::ResponseAsText() const
{
    return m_call ? m_call->ResponseAsText() : QString();
}

QByteArray WebCallEvent::ResponseAsBinary() const
{
    return m_call ? m_call->ResponseAsBinary() : QByteArray();
}

QDomDocument WebCallEvent::ResponseAsXML() const
{
    return m_call ? m_call->ResponseAsXML() : QDomDocument();
}

QJsonValue WebCallEvent::ResponseAsJSON() const
{
    return m_call ? m_call->ResponseAsJSON() : QJsonValue(QJsonValue::Null);
}

int WebCallEvent::httpStatus() const
{
    return m_status ? m_status->status : -1;
}

std::optional<QList<::WebCall::Header>> WebCallEvent::responseHeaders() const
{
    if (!m_status)
        return std::nullopt;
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
