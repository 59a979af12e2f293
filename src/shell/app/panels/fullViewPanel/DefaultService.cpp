#include "app/panels/fullViewPanel/DefaultService.h"

#include "app/data/DataManager.h"
#include "app/data/MeSessionInfo.h"
#include "social/QuarnSession.h"
#include "social/data/QuarnSocialUser.h"

#include "Globals.h"
#include "Int21h.h"

#include "platform/Log.h"
#include "platform/analytics/AnalyticsTracker.h"

#include <QJsonObject>
#include <QUrl>

namespace {
const QJsonObject SUCCESS{{QStringLiteral("Success"), true}};
} // namespace

DefaultService::DefaultService(QObject *parent) : WvServiceDefault(QStringLiteral("default"), parent)
{
    declareOperation(QStringLiteral("sessionUpdate"), this, &DefaultService::sessionUpdate);
    declareOperation(QStringLiteral("openExternalUrl"), this, &DefaultService::openExternalUrl);
}

DefaultService::~DefaultService() = default;

QJsonValue DefaultService::getStartupData(const QJsonValue &jData)
{
    sendStartEvent(jData);
    m_aData.refresh();
    return m_aData.toJsonObject();
}

void DefaultService::sendStartEvent(const QJsonValue &jData)
{
    platform::AnalyticsTracker *tracker = platform::AnalyticsTracker::forTrackingId(Globals::GA_TRACKING_ID());
    if (!tracker)
        return;
    const std::shared_ptr<MeSessionInfo> me = DataManager::that().me();
    tracker->set(QStringLiteral("&email"), me->sessionReady() ? me->user()->Email() : QString(""));
    tracker->sendEvent(QStringLiteral("user"), jData.toObject().value(QLatin1String("page")).toString());
}

bool DefaultService::sessionUpdate(const QJsonValue &args, const Reply &callBack)
{
    platform::Log::line(QStringLiteral("HERE: sessionUpdate"));
    std::shared_ptr<QuarnSession> session;
    if (!args.isNull() && !args.isUndefined())
        session = std::make_shared<QuarnSession>(args);
    const std::shared_ptr<MeSessionInfo> me = DataManager::that().me();
    me->setSession(session);
    DataManager::that().setMe(session ? me : nullptr);
    callBack(SUCCESS);
    return true;
}

bool DefaultService::openExternalUrl(const QJsonValue &args, const Reply &callBack)
{
    platform::Log::line(QStringLiteral("HERE: openExternalUrl"));
    if (!args.isNull() && !args.isUndefined()) {
        const QString url = args.toObject().value(QLatin1String("url")).toString();
        // Only web and mail addresses leave the app: a page must not make the
        // system open local files or hand addresses to other handlers.
        const QString scheme = QUrl(url).scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
            Int21h::navigateUrl(url);
        else
            platform::Log::line(QStringLiteral("openExternalUrl: refused an address that is not http, https or mailto"));
    }
    callBack(SUCCESS);
    return true;
}
