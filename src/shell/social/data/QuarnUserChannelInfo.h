#pragma once

#include "social/data/QuarnRecord.h"

// The device channel of a user: device identity, push token, locale and time
// stamp. In me mode the device properties read this device's live facts
// (written values are kept but not read back); otherwise they give the stored
// values.
class QuarnUserChannelInfo : public QuarnRecord {
    Q_GADGET
    Q_PROPERTY(bool me READ me WRITE setMe)
    Q_PROPERTY(QString UserUid READ UserUid WRITE setUserUid)
    Q_PROPERTY(QString DeviceType READ DeviceType WRITE setDeviceType)
    Q_PROPERTY(QString DeviceUid READ DeviceUid WRITE setDeviceUid)
    Q_PROPERTY(QString DevicePushToken READ DevicePushToken WRITE setDevicePushToken)
    Q_PROPERTY(QString DeviceChanneUid READ DeviceChanneUid WRITE setDeviceChanneUid)
    Q_PROPERTY(double DeviceSaveUtcTime READ DeviceSaveUtcTime WRITE setDeviceSaveUtcTime)
    Q_PROPERTY(QString Locale READ Locale WRITE setLocale)
public:
    // Reads `obj` (a JSON object; null or empty keeps the defaults). "Uid"
    // wins over "UserUid" when both are present.
    explicit QuarnUserChannelInfo(const QJsonValue &obj = QJsonValue::Null, bool me = false);
    // Reads another record's properties as they read now.
    QuarnUserChannelInfo(const QuarnRecord &obj, bool me);

    bool me() const { return m_me; }
    void setMe(bool me) { m_me = me; }
    QString UserUid() const { return m_UserUid; }
    void setUserUid(const QString &v) { m_UserUid = v; }
    // "AND", "IOS" or "DSK" in me mode.
    QString DeviceType() const;
    void setDeviceType(const QString &v) { m_DeviceType = v; }
    QString DeviceUid() const;
    void setDeviceUid(const QString &v) { m_DeviceUid = v; }
    // In me mode the push manager's token (null before registration).
    QString DevicePushToken() const;
    void setDevicePushToken(const QString &v) { m_DevicePushToken = v; }
    // In me mode MD5("DeviceUid|UserUid") when both are non-empty, else null.
    QString DeviceChanneUid() const;
    void setDeviceChanneUid(const QString &v) { m_DeviceChanneUid = v; }
    // Milliseconds since the epoch; in me mode the time of reading.
    double DeviceSaveUtcTime() const;
    void setDeviceSaveUtcTime(double v) { m_DeviceSaveUtcTime = v; }
    QString Locale() const;
    void setLocale(const QString &v) { m_Locale = v; }

protected:
    const QMetaObject &recordMetaObject() const override { return staticMetaObject; }

private:
    bool m_me = false;
    QString m_UserUid = QStringLiteral("");
    QString m_DeviceType = QStringLiteral("");
    QString m_DeviceUid = QStringLiteral("");
    QString m_DevicePushToken;
    QString m_DeviceChanneUid;
    double m_DeviceSaveUtcTime = 0;
    QString m_Locale = QStringLiteral("");
};
