/*
 * Builds the form body of an analytics event and posts it without waiting for the answer.
 * Parameters given to set() stay in a map and go into the body of each later event. sendEvent()
 * gets the body from eventBody() and hands it to the shared network sender; a handler on the reply
 * then logs a failure and frees the reply. Nothing is kept for another try, so a hit that fails is
 * lost.
 */
#include "platform/analytics/MeasurementProtocolTracker.h"

#include "platform/Log.h"
#include "platform/net/NetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace platform {

namespace {

// Both parts are percent-encoded, so a "&" or "=" inside a value cannot split the pair: "a&b" goes
// out as "a%26b".
void append(QByteArray &body, const QString &name, const QString &value)
{
    if (!body.isEmpty())
        body += '&';
    body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
}

} // namespace

MeasurementProtocolTracker::MeasurementProtocolTracker(QUrl endpoint, QString trackingId, QString clientId)
    : m_endpoint(std::move(endpoint)), m_trackingId(std::move(trackingId)), m_clientId(std::move(clientId))
{
}

void MeasurementProtocolTracker::set(const QString &key, const QString &value)
{
    // "&uid" and "uid" name the same entry, so the later call replaces the earlier one; a lone "&"
    // leaves no name and is dropped.
    const QString name = key.startsWith(QLatin1Char('&')) ? key.mid(1) : key;
    if (name.isEmpty())
        return;
    m_parameters.insert(name, value);
}

QByteArray MeasurementProtocolTracker::eventBody(const QString &category, const QString &action, const QString &label,
                                                 std::optional<qint64> value) const
{
    QByteArray body;
    append(body, QStringLiteral("v"), QStringLiteral("1"));
    append(body, QStringLiteral("tid"), m_trackingId);
    append(body, QStringLiteral("cid"), m_clientId);
    append(body, QStringLiteral("t"), QStringLiteral("event"));
    append(body, QStringLiteral("ec"), category);
    append(body, QStringLiteral("ea"), action);
    if (!label.isEmpty())
        append(body, QStringLiteral("el"), label);
    // Tests whether a value was given, not whether it is zero: 0 is sent as ev=0.
    if (value)
        append(body, QStringLiteral("ev"), QString::number(*value));
    // These fields belong to the event itself; a parameter set under one of the names is skipped,
    // so that no field appears twice.
    static const QStringList reserved{QStringLiteral("v"),  QStringLiteral("tid"), QStringLiteral("cid"),
                                      QStringLiteral("t"),  QStringLiteral("ec"),  QStringLiteral("ea"),
                                      QStringLiteral("el"), QStringLiteral("ev")};
    for (auto it = m_parameters.begin(); it != m_parameters.end(); ++it)
        if (!it.value().isEmpty() && !reserved.contains(it.key()))
            append(body, it.key(), it.value());
    return body;
}

void MeasurementProtocolTracker::sendEvent(const QString &category, const QString &action, const QString &label,
                                           std::optional<qint64> value)
{
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Through the shared sender, so that a dropped connection never makes
    // the client post the hit a second time.
    QNetworkReply *reply = NetworkAccess::send(request, QByteArrayLiteral("POST"), eventBody(category, action, label, value));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
        if (reply->error() != QNetworkReply::NoError)
            Log::line(QStringLiteral("analytics: the hit was not delivered: %1").arg(NetworkAccess::failure(*reply)));
        // The reply is still emitting its signal here, so it is deleted later from the event loop.
        reply->deleteLater();
    });
}

} // namespace platform
