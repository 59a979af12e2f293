/*
 * Reads a session from JSON or its Base64 text and then forwards status and tokens to the user
 * record it holds. That record decides everything: without a user in the source no member is taken
 * over, and the accessors return their fallbacks. Because the record is shared, a status set
 * through the session is seen by its other holders too.
 */
#include "social/QuarnSession.h"

#include "Int21h.h"

QuarnSession::QuarnSession(const QJsonValue &obj)
{
    const QJsonValue value = obj.isString() ? Int21h::jsonDecode(Int21h::base64UrlDecode(obj.toString())) : obj;
    // Anything that is not an object after decoding becomes an empty one here, has no "user" and
    // leaves the defaults.
    const QJsonObject o = value.toObject();
    const QJsonValue user = o.value(QLatin1String("user"));
    if (user.isUndefined() || user.isNull() || (user.isBool() && !user.toBool()))
        return;
    m_Connected = boolOf(o.value(QLatin1String("Connected")));
    m_SessionType = textOf(o.value(QLatin1String("SessionType")));
    m_user = std::make_shared<QuarnSocialUser>(user, true);
}

qint32 QuarnSession::Status() const
{
    return m_user ? m_user->Status() : -1;
}

void QuarnSession::setStatus(qint32 v)
{
    if (m_user)
        m_user->setStatus(v);
}

QString QuarnSession::authTokenMD5() const
{
    return m_user ? m_user->authTokenMD5() : QString();
}

QString QuarnSession::authToken() const
{
    return m_user ? m_user->authToken() : QString();
}

QJsonValue QuarnSession::userJson() const
{
    return m_user ? QJsonValue(m_user->toJsonObject()) : QJsonValue(QJsonValue::Null);
}
