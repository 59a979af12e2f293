/*
 * Builds a profile record in two passes over the same JSON: the base constructor takes the channel
 * fields, then this one takes the seven profile texts.
 */
#include "social/data/QuarnUserRemoteInfo.h"

QuarnUserRemoteInfo::QuarnUserRemoteInfo(const QJsonValue &obj, bool me) : QuarnUserChannelInfo(obj, me)
{
    const QJsonObject o = sourceOf(obj);
    if (o.isEmpty())
        return;
    m_NickName = textOf(o.value(QLatin1String("NickName")));
    m_DisplayName = textOf(o.value(QLatin1String("DisplayName")));
    m_FirstName = textOf(o.value(QLatin1String("FirstName")));
    m_LastName = textOf(o.value(QLatin1String("LastName")));
    m_AddressState = textOf(o.value(QLatin1String("AddressState")));
    m_Sex = textOf(o.value(QLatin1String("Sex")));
    m_Avatar = textOf(o.value(QLatin1String("Avatar")));
}

// Goes through the JSON constructor above, because the base's record constructor would leave the
// seven texts unread.
QuarnUserRemoteInfo::QuarnUserRemoteInfo(const QuarnRecord &obj, bool me)
    : QuarnUserRemoteInfo(QJsonValue(obj.toJsonObject()), me)
{
}
