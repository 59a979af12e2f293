#pragma once

#include "social/data/QuarnRecord.h"
#include "social/data/QuarnSocialUser.h"

#include <memory>

// A user session: its type, whether it is connected, and the user (always in
// me mode once read from a source). JSON form: SessionType, Connected,
// Status, authTokenMD5, authToken and user (the user's object or null).
class QuarnSession : public QuarnRecord {
    Q_GADGET
    Q_PROPERTY(QString SessionType READ SessionType WRITE setSessionType)
    Q_PROPERTY(bool Connected READ Connected WRITE setConnected)
    Q_PROPERTY(qint32 Status READ Status WRITE setStatus)
    Q_PROPERTY(QString authTokenMD5 READ authTokenMD5)
    Q_PROPERTY(QString authToken READ authToken)
    Q_PROPERTY(QJsonValue user READ userJson)
public:
    static inline const QString FB = QStringLiteral("FB");
    static inline const QString TW = QStringLiteral("TW");
    static inline const QString GM = QStringLiteral("GO");
    static inline const QString IG = QStringLiteral("IG");

    // From a JSON object, from a text holding the url-safe Base64 of its JSON
    // text, or from null. Without a "user" member (or with null or false
    // there) the session keeps its defaults.
    explicit QuarnSession(const QJsonValue &obj = QJsonValue::Null);

    QString SessionType() const { return m_SessionType; }
    void setSessionType(const QString &v) { m_SessionType = v; }
    bool Connected() const { return m_Connected; }
    void setConnected(bool v) { m_Connected = v; }
    // The user's Status, -1 without a user; writing without a user does nothing.
    qint32 Status() const;
    void setStatus(qint32 v);
    // The user's tokens; null without a user.
    QString authTokenMD5() const;
    QString authToken() const;
    // Shared: the session's user record itself, or null.
    const std::shared_ptr<QuarnSocialUser> &user() const { return m_user; }

protected:
    const QMetaObject &recordMetaObject() const override { return staticMetaObject; }

private:
    QJsonValue userJson() const;

    QString m_SessionType = QStringLiteral("");
    bool m_Connected = false;
    std::shared_ptr<QuarnSocialUser> m_user;
};
