#pragma once

#include "platform/events/EventDispatcher.h"

#include <QPointer>
#include <QString>

namespace platform {
class PushService;
}

// The push manager: picks the push service, asks for permission, registers,
// keeps the device token and announces it ("PUSH_REGISTRATION_DONE", an
// AzureEventRegistration), and turns every incoming notification into an
// AzureEventMessage ("PUSH_MESSAGE_IN").
class AzurePushNotification : public platform::EventDispatcher {
    Q_OBJECT
public:
    // The process-wide manager over the platform's push component.
    static AzurePushNotification *that();

    // A manager over `component` (tests pass a fake).
    explicit AzurePushNotification(platform::PushService *component, QObject *parent = nullptr);

    // Keeps the sender number and starts registration. Called once.
    void init(const QString &cgm);
    // The token of the last successful registration; null before.
    QString devicePushToken() const { return _devicePushToken; }
    QString cgm() const { return _cgm; }

private:
    void registerDevice();
    void onAuthorisationChanged(const QString &status);
    void onRegistered(const QString &token);
    void onReceived(const QString &appState, bool startup, const QString &payload);
    void onSelected(const QString &appState, bool startup, const QString &payload);
    void onNotification(const QString &kind, const QString &appState, bool startup, const QString &payload);

    QPointer<platform::PushService> m_push;
    QString _cgm;
    QString _devicePushToken;
};
