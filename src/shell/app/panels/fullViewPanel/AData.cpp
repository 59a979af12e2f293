/*
 * Assembles the JSON the page starts with: App is kept and renewed by refresh(), while the other
 * two parts are fetched at each toJsonObject() call.
 */
#include "app/panels/fullViewPanel/AData.h"

#include "app/data/DataArchive.h"
#include "app/data/DataManager.h"
#include "app/data/MeSessionInfo.h"
#include "social/QuarnSession.h"
#include "social/data/QuarnUserChannelInfo.h"

#include "Globals.h"

namespace {
QJsonValue readySession()
{
    const std::shared_ptr<MeSessionInfo> me = DataManager::that().me();
    // Without a session the status is -1, so past this test session() is not null.
    if (!me->sessionReady())
        return QJsonValue::Null;
    return me->session()->toJsonObject();
}
} // namespace

AData::AData()
{
    m_app.insert(QStringLiteral("Env"), QJsonObject{{QStringLiteral("BaseUrl"), Globals::BASE_URL()}});
    refresh();
}

void AData::refresh()
{
    // insert() replaces a member of the same name, so Env stays untouched.
    m_app.insert(QStringLiteral("UserSession"), readySession());
    m_app.insert(QStringLiteral("HasNetwork"), Globals::hasNetwork());
}

QJsonObject AData::toJsonObject() const
{
    return {
        {QStringLiteral("App"), m_app},
        {QStringLiteral("DeviceData"), QuarnUserChannelInfo(QJsonValue::Null, true).toJsonObject()},
        {QStringLiteral("Data"), DataManager::that().dataArchive()->Data()},
    };
}
