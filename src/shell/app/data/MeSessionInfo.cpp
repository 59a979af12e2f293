/*
 * Converts between the kept session text and a session object; what toJson() writes under the one
 * member, fromJson() reads back from it.
 */
#include "app/data/MeSessionInfo.h"

#include "Int21h.h"
#include "social/QuarnSession.h"
#include "social/data/QuarnSocialUser.h"

#include <QJsonObject>

namespace {
const QString kSession = QStringLiteral("_session");
}

MeSessionInfo::MeSessionInfo(std::shared_ptr<QuarnSession> session) : m_session(std::move(session)) {}

std::shared_ptr<MeSessionInfo> MeSessionInfo::fromJson(const QString &text)
{
    const QJsonValue decoded = Int21h::jsonDecode(text);
    if (!decoded.isObject())
        return nullptr;
    auto session = std::make_shared<QuarnSession>(decoded.toObject().value(kSession));
    // Status 0 passes here, while sessionReady() asks for more than 0, so a restored info can
    // exist without being ready.
    if (!session->Connected() || session->Status() < 0)
        return nullptr;
    return std::make_shared<MeSessionInfo>(std::move(session));
}

QString MeSessionInfo::toJson(const MeSessionInfo *info)
{
    if (!info)
        return {};
    QJsonObject o;
    // An info without a session still writes the member, as JSON null.
    o.insert(kSession, info->m_session ? QJsonValue(info->m_session->toJsonObject()) : QJsonValue(QJsonValue::Null));
    return Int21h::jsonEncode(o);
}

qint32 MeSessionInfo::sessionStatus() const
{
    // The -1 keeps sessionReady() false when there is no session.
    return m_session ? m_session->Status() : -1;
}

std::shared_ptr<QuarnUserRemoteInfo> MeSessionInfo::info() const
{
    return user();
}

std::shared_ptr<QuarnSocialUser> MeSessionInfo::user() const
{
    return m_session ? m_session->user() : nullptr;
}
