#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// The platform's analytics tracker: events (category, action, label, value)
// for one tracking id, with parameters that go with every later hit. Sending
// is fire-and-forget; a failure is logged and never reported to the caller.
class AnalyticsTracker {
public:
    using Factory = std::function<std::unique_ptr<AnalyticsTracker>(const QString &trackingId)>;

    virtual ~AnalyticsTracker();

    // The process-wide tracker of `trackingId`, made on first use; null when
    // analytics is off (no tracking id, or one not of the form "UA-" digits
    // "-" digits, or no collection address in the settings).
    static AnalyticsTracker *forTrackingId(const QString &trackingId);
    // Replaces how trackers are made (a fake in tests); an empty factory
    // restores the default. Trackers made so far are dropped.
    static void installFactory(Factory factory);
    static bool isValidTrackingId(const QString &trackingId);

    virtual QString trackingId() const = 0;
    // A parameter sent with every later hit. A key "&name" is the protocol
    // parameter `name`; an empty value sends nothing for it.
    virtual void set(const QString &key, const QString &value) = 0;
    virtual void sendEvent(const QString &category, const QString &action, const QString &label = QString(),
                           std::optional<qint64> value = std::nullopt) = 0;
};

} // namespace platform
