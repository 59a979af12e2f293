#pragma once

#include "social/data/QuarnUserRemoteInfo.h"

// The signed-in user's profile and credentials. `Uid` is a second name for
// `UserUid`; `authTokenMD5` identifies the user to the service.
class QuarnSocialUser : public QuarnUserRemoteInfo {
    Q_GADGET
    Q_PROPERTY(QString Uid READ Uid WRITE setUid)
    QUARN_TEXT_PROPERTY(UserName)
    QUARN_TEXT_PROPERTY(LocalId)
    Q_PROPERTY(QJsonValue Age READ Age WRITE setAge)
    QUARN_TEXT_PROPERTY(Email)
    QUARN_TEXT_PROPERTY(Mobile)
    QUARN_TEXT_PROPERTY(Tel)
    QUARN_TEXT_PROPERTY(ImageProfile)
    QUARN_TEXT_PROPERTY(BigImageProfile)
    QUARN_TEXT_PROPERTY(Role)
    QUARN_TEXT_PROPERTY(AddressStreet)
    QUARN_TEXT_PROPERTY(AddressNumber)
    QUARN_TEXT_PROPERTY(AddressZip)
    QUARN_TEXT_PROPERTY(AddressTown)
    QUARN_TEXT_PROPERTY(AddressRegion)
    Q_PROPERTY(qint32 Status READ Status WRITE setStatus)
    QUARN_TEXT_PROPERTY(metadata0)
    QUARN_TEXT_PROPERTY(metadata1)
    QUARN_TEXT_PROPERTY(metadata2)
    QUARN_TEXT_PROPERTY(metadata3)
    QUARN_TEXT_PROPERTY(metadata4)
    QUARN_TEXT_PROPERTY(metadata5)
    QUARN_TEXT_PROPERTY(metadata6)
    QUARN_TEXT_PROPERTY(metadata7)
    QUARN_TEXT_PROPERTY(metadata8)
    QUARN_TEXT_PROPERTY(metadata9)
    QUARN_TEXT_PROPERTY(authToken)
    QUARN_TEXT_PROPERTY(authTokenMD5)
public:
    // The remote-info reading, then the user's own members; an absent
    // "Status" gives 0 (the default without any source is -1).
    explicit QuarnSocialUser(const QJsonValue &obj = QJsonValue::Null, bool me = false);
    QuarnSocialUser(const QuarnRecord &obj, bool me);

    QString Uid() const { return UserUid(); }
    void setUid(const QString &v) { setUserUid(v); }
    QJsonValue Age() const { return m_Age; }
    void setAge(const QJsonValue &v) { m_Age = v; }
    qint32 Status() const { return m_Status; }
    void setStatus(qint32 v) { m_Status = v; }

protected:
    const QMetaObject &recordMetaObject() const override { return staticMetaObject; }

private:
    QJsonValue m_Age = QJsonValue::Null;
    qint32 m_Status = -1;
};
