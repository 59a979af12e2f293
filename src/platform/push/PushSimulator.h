#pragma once

#include "platform/push/PushService.h"

#include <QList>
#include <QStringList>

namespace platform {

// A push component for development and tests on the desktop. What the user
// answers to the permission request, the token and the notifications that
// arrive after registration come from a Config, usually read from a JSON file:
//
//   { "authorisation": "accepted",          // see below
//     "token": "simulated-token",            // empty: registration fails
//     "services": ["gcm", "apns"],
//     "notifications": [ { "kind": "received", "applicationState": "active",
//                          "startup": false, "payload": { ... } or "text" } ] }
//
// "authorisation": "authorised" or "denied" are the status from the start;
// "accepted", "refused" and "not_determined" start undecided and are the
// user's answer to the request ("not_determined": the user dismisses it).
class PushSimulator : public PushService {
    Q_OBJECT
public:
    struct Notification {
        bool selected = false; // "kind": "selected" (tapped) or "received"
        QString applicationState;
        bool startup = false;
        QString payload;
    };
    struct Config {
        QString authorisation = QStringLiteral("accepted");
        QString token = QStringLiteral("simulated-push-token");
        QStringList services{QStringLiteral("gcm"), QStringLiteral("apns")};
        QList<Notification> notifications;
    };

    // False with `error` set when the file cannot be read or is not a valid
    // configuration; `config` is then unchanged.
    static bool loadConfig(const QString &file, Config &config, QString *error = nullptr);

    explicit PushSimulator(Config config, QObject *parent = nullptr);

    bool isSupported() const override { return true; }
    bool isServiceSupported(const QString &service) const override;
    void setup(const QString &service, const QString &senderId) override;
    QString authorisationStatus() const override { return m_status; }
    void requestAuthorisation() override;
    void registerForPush() override;

    // Delivers a notification now (as the platform would, later on the loop).
    void deliver(const Notification &notification);

    QString service() const { return m_service; }
    QString senderId() const { return m_senderId; }

private:
    Config m_config;
    QString m_status;
    QString m_service;
    QString m_senderId;
    bool m_delivered = false;
};

} // namespace platform
