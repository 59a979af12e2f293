#pragma once

#include "platform/analytics/AnalyticsTracker.h"

#include <QByteArray>
#include <QMap>
#include <QUrl>

namespace platform {

// A tracker that sends each hit with the Measurement Protocol (version 1):
// one POST to the collection address per event, with the form body
// v=1&tid=<id>&cid=<client id>&t=event&ec=..&ea=..[&el=..][&ev=..] followed
// by the parameters that were set.
class MeasurementProtocolTracker : public AnalyticsTracker {
public:
    MeasurementProtocolTracker(QUrl endpoint, QString trackingId, QString clientId);

    QString trackingId() const override { return m_trackingId; }
    void set(const QString &key, const QString &value) override;
    void sendEvent(const QString &category, const QString &action, const QString &label = QString(),
                   std::optional<qint64> value = std::nullopt) override;

    // The form body of an event hit, as sendEvent posts it.
    QByteArray eventBody(const QString &category, const QString &action, const QString &label,
                         std::optional<qint64> value) const;

private:
    QUrl m_endpoint;
    QString m_trackingId;
    QString m_clientId;
    QMap<QString, QString> m_parameters;
};

} // namespace platform
