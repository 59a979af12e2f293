#pragma once

#include "platform/analytics/AnalyticsTracker.h"

#include <QList>
#include <QMap>
#include <QStringList>

namespace testsupport {

// An analytics tracker that records the parameters set and the events sent.
class FakeAnalyticsTracker : public platform::AnalyticsTracker {
public:
    struct Event {
        QString category, action, label;
        std::optional<qint64> value;
        // The parameters as they stood when the event was sent.
        QMap<QString, QString> parameters;
    };

    explicit FakeAnalyticsTracker(QString trackingId) : m_trackingId(std::move(trackingId)) {}

    QString trackingId() const override { return m_trackingId; }
    void set(const QString &key, const QString &value) override { parameters.insert(key, value); }
    void sendEvent(const QString &category, const QString &action, const QString &label,
                   std::optional<qint64> value) override
    {
        events.append({category, action, label, value, parameters});
    }

    QMap<QString, QString> parameters;
    QList<Event> events;

private:
    QString m_trackingId;
};

// Installs fake trackers for as long as it lives; `tracker` is the last made.
class FakeAnalytics {
public:
    FakeAnalytics()
    {
        platform::AnalyticsTracker::installFactory([this](const QString &id) {
            auto made = std::make_unique<FakeAnalyticsTracker>(id);
            tracker = made.get();
            return made;
        });
    }
    ~FakeAnalytics() { platform::AnalyticsTracker::installFactory({}); }
    FakeAnalytics(const FakeAnalytics &) = delete;
    FakeAnalytics &operator=(const FakeAnalytics &) = delete;

    FakeAnalyticsTracker *tracker = nullptr;
};

} // namespace testsupport
