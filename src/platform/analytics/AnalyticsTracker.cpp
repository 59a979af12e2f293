/*
 * Hands out one analytics tracker per tracking id, made on first request and kept in a
 * process-wide registry. An installed factory makes the trackers; without one, the default needs a
 * running platform and an http or https address in its settings. Callers get a borrowed pointer,
 * or null when the id is malformed or no tracker can be made.
 */
#include "platform/analytics/AnalyticsTracker.h"

#include "platform/Log.h"
#include "platform/analytics/MeasurementProtocolTracker.h"
#include "platform/app/Platform.h"

#include <QHash>
#include <QRegularExpression>
#include <QUuid>

namespace platform {

namespace {

const QString CLIENT_ID_ITEM = QStringLiteral("AnalyticsClientId");

// An anonymous client id kept in the private store, so that the starts of
// one installation count as one client; a new one per run when the store
// cannot keep it.
QString clientId(Platform &p)
{
    // An empty stored id counts as none and is replaced.
    if (const auto stored = p.privateStore().item(CLIENT_ID_ITEM); stored && !stored->isEmpty())
        return QString::fromLatin1(*stored);
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!p.privateStore().setItem(CLIENT_ID_ITEM, made.toLatin1()))
        Log::line(QStringLiteral("analytics: the client id cannot be stored"));
    return made;
}

std::unique_ptr<AnalyticsTracker> makeDefault(const QString &trackingId)
{
    Platform *p = Platform::current();
    if (!p)
        return nullptr;
    // An empty setting gives an invalid URL, so analytics stays off without an address.
    const QUrl endpoint(p->settings().value(Settings::ANALYTICS_URL), QUrl::StrictMode);
    if (!endpoint.isValid() || (endpoint.scheme() != QLatin1String("http") && endpoint.scheme() != QLatin1String("https"))) {
        Log::line(QStringLiteral("analytics: off, no valid %1 setting").arg(Settings::ANALYTICS_URL));
        return nullptr;
    }
    return std::make_unique<MeasurementProtocolTracker>(endpoint, trackingId, clientId(*p));
}

struct Registry {
    AnalyticsTracker::Factory factory;
    QHash<QString, std::shared_ptr<AnalyticsTracker>> trackers;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

AnalyticsTracker::~AnalyticsTracker() = default;

bool AnalyticsTracker::isValidTrackingId(const QString &trackingId)
{
    // "UA-1234-1" passes; "UA-1234" and a lower-case "ua-1234-1" do not.
    static const QRegularExpression re(QStringLiteral("^UA-[0-9]+-[0-9]+$"));
    return re.match(trackingId).hasMatch();
}

AnalyticsTracker *AnalyticsTracker::forTrackingId(const QString &trackingId)
{
    if (!isValidTrackingId(trackingId))
        return nullptr;
    Registry &r = registry();
    auto it = r.trackers.find(trackingId);
    if (it == r.trackers.end()) {
        std::unique_ptr<AnalyticsTracker> made = r.factory ? r.factory(trackingId) : makeDefault(trackingId);
        // A failure is not remembered, so the next call for this id tries again.
        if (!made)
            return nullptr;
        it = r.trackers.insert(trackingId, std::shared_ptr<AnalyticsTracker>(std::move(made)));
    }
    return it->get();
}

void AnalyticsTracker::installFactory(Factory factory)
{
    Registry &r = registry();
    r.factory = std::move(factory);
    // Destroys the trackers made so far, so that later requests go to the new factory. Pointers
    // handed out earlier are dangling after this.
    r.trackers.clear();
}

} // namespace platform
