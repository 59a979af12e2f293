/*
 * Sends one ranged GET and gathers the answer in memory until its parts can be split out. The
 * reply's signals drive onAnswer, onReadyRead and onFinished, and any of these may close the
 * request through end(), which drops the reply before it fires COMPLETE. A null m_reply thus marks
 * a request that is over, and the handlers test for it before they touch the reply.
 */
#include "web/RangeRequest.h"

#include "platform/net/NetworkAccess.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <utility>

RangeRequest::RangeRequest(QObject *parent) : platform::EventDispatcher(parent) {}

RangeRequest::~RangeRequest()
{
    dispose();
}

void RangeRequest::start(const QString &url, const QByteArray &range, const QByteArray &ifRange, qint64 maxBytes)
{
    dispose();
    m_body.clear();
    m_maxBytes = maxBytes;
    m_received = 0;
    m_status = -1;
    m_error.clear();
    m_parts.clear();
    m_total = -1;
    m_etag.clear();
    QNetworkRequest request{QUrl(url, QUrl::TolerantMode)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Range", range);
    if (!ifRange.isEmpty())
        request.setRawHeader("If-Range", ifRange);
    m_reply = platform::NetworkAccess::send(request, "GET");
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &RangeRequest::onAnswer);
    connect(m_reply, &QNetworkReply::readyRead, this, &RangeRequest::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &RangeRequest::onFinished);
}

void RangeRequest::dispose()
{
    platform::NetworkAccess::discard(std::exchange(m_reply, nullptr), this);
}

void RangeRequest::onAnswer()
{
    const QVariant status = m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
    if (!status.isValid())
        return;
    m_status = status.toInt();
    m_etag = m_reply->rawHeader("ETag");
    if (m_status != 206)
        end(QStringLiteral("the server answered HTTP %1, not 206 with the range").arg(m_status));
}

void RangeRequest::onReadyRead()
{
    if (!m_reply)
        return;
    m_body += m_reply->readAll();
    m_received = m_body.size();
    // With maxBytes 1000, a body of 1000 bytes passes and one of 1001 ends the request. Multipart
    // framing counts too, so the limit must leave room for it.
    if (m_received > m_maxBytes)
        end(QStringLiteral("the answer holds more than the %1 bytes asked for").arg(m_maxBytes));
}

void RangeRequest::onFinished()
{
    if (!m_reply)
        return;
    // Status and last bytes are taken once more here, and either step may end the request; without
    // the tests after them, completed() would be handed a null reply.
    onAnswer();
    if (!m_reply)
        return;
    onReadyRead();
    if (!m_reply)
        return;
    if (!platform::NetworkAccess::completed(*m_reply, m_received)) {
        end(QStringLiteral("the answer was cut off or never came"));
        return;
    }
    QString error;
    // The headers are read from the reply, so this must come before end() discards it.
    if (auto parts = platform::ByteRanges::parts(m_reply->rawHeader("Content-Type"),
                                                 m_reply->rawHeader("Content-Range"), m_body, &m_total, &error))
        m_parts = std::move(*parts);
    else
        m_total = -1;
    m_body.clear();
    end(error);
}

void RangeRequest::end(const QString &error)
{
    dispose();
    m_error = error;
    platform::Event event(COMPLETE);
    dispatchEvent(event);
}
