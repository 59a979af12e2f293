/*
 * Takes push from setup to delivery: init chooses a service and checks permission, registerDevice
 * connects the signals and registers, and the slots turn each signal into an event for this
 * object's listeners. When permission is still open, registration waits for
 * onAuthorisationChanged. Listeners should be added before init, since a token or notification is
 * dispatched once and not repeated.
 */
#include "azure/push/AzurePushNotification.h"

#include "azure/push/AzureEventMessage.h"
#include "azure/push/AzureEventRegistration.h"
#include "platform/Log.h"
#include "platform/push/PushService.h"

using platform::Log;
using platform::PushService;

AzurePushNotification *AzurePushNotification::that()
{
    // Created on the first call and never deleted, so the pointer stays valid until the process
    // ends.
    static AzurePushNotification *manager = new AzurePushNotification(PushService::instance());
    return manager;
}

AzurePushNotification::AzurePushNotification(PushService *component, QObject *parent)
    : platform::EventDispatcher(parent), m_push(component)
{
}

void AzurePushNotification::init(const QString &cgm)
{
    // Kept before the checks, so cgm() answers even where push is not supported.
    _cgm = cgm;
    if (!m_push || !m_push->isSupported())
        return;
    // "gcm" wins when both services are supported; only it is given the sender number.
    if (m_push->isServiceSupported(QStringLiteral("gcm")))
        m_push->setup(QStringLiteral("gcm"), _cgm);
    else if (m_push->isServiceSupported(QStringLiteral("apns")))
        m_push->setup(QStringLiteral("apns"), QString());
    else
        return;

    // A status other than these two, such as a refusal, ends here with nothing registered.
    const QString status = m_push->authorisationStatus();
    if (status == QLatin1String(PushService::AUTHORISED)) {
        registerDevice();
    } else if (status == QLatin1String(PushService::NOT_DETERMINED)) {
        // Connected before the request so that an answer given at once is not missed. The unique
        // connection keeps a second init from doubling the slot.
        connect(m_push, &PushService::authorisationChanged, this, &AzurePushNotification::onAuthorisationChanged,
                Qt::UniqueConnection);
        m_push->requestAuthorisation();
    }
}

void AzurePushNotification::onAuthorisationChanged(const QString &status)
{
    if (status == QLatin1String(PushService::AUTHORISED))
        registerDevice();
}

void AzurePushNotification::registerDevice()
{
    if (!m_push)
        return;
    // Connected before registerForPush for the same reason. This method can run again when the
    // permission changes again; unique connections then keep a notification from being dispatched
    // twice.
    connect(m_push, &PushService::registrationSucceeded, this, &AzurePushNotification::onRegistered,
            Qt::UniqueConnection);
    m_push->registerForPush();
    connect(m_push, &PushService::notificationReceived, this, &AzurePushNotification::onReceived,
            Qt::UniqueConnection);
    connect(m_push, &PushService::notificationSelected, this, &AzurePushNotification::onSelected,
            Qt::UniqueConnection);
}

void AzurePushNotification::onRegistered(const QString &token)
{
    Log::line(QStringLiteral("Push registration token: ") + token);
    // Stored before the dispatch, so a listener that asks devicePushToken() already gets the new
    // token.
    _devicePushToken = token;
    AzureEventRegistration event(token);
    dispatchEvent(event);
}

void AzurePushNotification::onReceived(const QString &appState, bool startup, const QString &payload)
{
    onNotification(QStringLiteral("received"), appState, startup, payload);
}

void AzurePushNotification::onSelected(const QString &appState, bool startup, const QString &payload)
{
    onNotification(QStringLiteral("selected"), appState, startup, payload);
}

void AzurePushNotification::onNotification(const QString &kind, const QString &appState, bool startup,
                                           const QString &payload)
{
    // `kind` goes to the log only: the event doesn't carry it, so listeners can't tell a received
    // notification from a selected one.
    Log::line(QStringLiteral("Notification: [") + kind + QStringLiteral("] state=") + appState
              + QStringLiteral(" startup=") + (startup ? QStringLiteral("true") : QStringLiteral("false")));
    Log::line(payload);
    AzureEventMessage event(AzurePushMessage::fromPayload(appState, startup, payload));
    dispatchEvent(event);
}
