#pragma once

#include "platform/events/Event.h"

// Announces the device's push token after a successful registration.
class AzureEventRegistration : public platform::Event {
public:
    static inline const QString PUSH_REGISTRATION_DONE = QStringLiteral("PUSH_REGISTRATION_DONE");

    explicit AzureEventRegistration(QString devicePushToken);

    const QString &devicePushToken() const { return m_devicePushToken; }

private:
    QString m_devicePushToken;
};
