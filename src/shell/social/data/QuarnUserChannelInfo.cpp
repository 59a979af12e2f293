/*
 * Fills a device channel record from JSON and then answers its getters in one of two ways. With
 * the me flag set, the device getters ask Globals or the clock at the moment of the call; without
 * it they return what a constructor or setter stored. The user uid has no live source and comes
 * from the stored member in both modes.
 */
#include "social/data/QuarnUserChannelInfo.h"

#include "Globals.h"
#include "Int21h.h"

#include <QDateTime>

QuarnUserChannelInfo::QuarnUserChannelInfo(const QJsonValue &obj, bool me) : m_me(me)
{
    const QJsonObject o = sourceOf(obj);
    if (o.isEmpty())
        return;
    if (o.contains(QLatin1String("UserUid")))
        m_UserUid = textOf(o.value(QLatin1String("UserUid")));
    if (o.contains(QLatin1String("Uid")))
        m_UserUid = textOf(o.value(QLatin1String("Uid")));
    // From here on there is no contains() test, so a member absent from a non-empty object still
    // overwrites its default.
    m_DeviceType = textOf(o.value(QLatin1String("DeviceType")));
    m_DeviceUid = textOf(o.value(QLatin1String("DeviceUid")));
    m_DevicePushToken = textOf(o.value(QLatin1String("DevicePushToken")));
    m_DeviceChanneUid = textOf(o.value(QLatin1String("DeviceChanneUid")));
    m_DeviceSaveUtcTime = realOf(o.value(QLatin1String("DeviceSaveUtcTime")));
    m_Locale = textOf(o.value(QLatin1String("Locale")));
}

QuarnUserChannelInfo::QuarnUserChannelInfo(const QuarnRecord &obj, bool me)
    : QuarnUserChannelInfo(QJsonValue(obj.toJsonObject()), me)
{
}

QString QuarnUserChannelInfo::DeviceType() const
{
    return m_me ? Globals::deviceType() : m_DeviceType;
}

QString QuarnUserChannelInfo::DeviceUid() const
{
    return m_me ? Globals::deviceUid() : m_DeviceUid;
}

QString QuarnUserChannelInfo::DevicePushToken() const
{
    return m_me ? Globals::devicePushToken() : m_DevicePushToken;
}

QString QuarnUserChannelInfo::DeviceChanneUid() const
{
    if (!m_me)
        return m_DeviceChanneUid;
    // In me mode the live uid is needed, so this goes through the getter and not m_DeviceUid.
    // Device "D1" and user "42" give the MD5 of "D1|42".
    const QString device = DeviceUid();
    if (m_UserUid.isEmpty() || device.isEmpty())
        return {};
    return Int21h::MD5(device + QLatin1Char('|') + m_UserUid);
}

double QuarnUserChannelInfo::DeviceSaveUtcTime() const
{
    return m_me ? double(QDateTime::currentMSecsSinceEpoch()) : m_DeviceSaveUtcTime;
}

QString QuarnUserChannelInfo::Locale() const
{
    return m_me ? Globals::deviceLocale() : m_Locale;
}
