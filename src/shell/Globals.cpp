/*
 * Answers questions about settings, device and application by asking the platform's current
 * instance, the push manager or MobileDevice at each call. Where there is no current platform,
 * texts come back null, flags false, and the locale falls back to the first supported one. Two
 * members go beyond reading: deviceUid may write to the private store, and dataManager needs an
 * accessor registered through provideDataManager beforehand.
 */
#include "Globals.h"

#include "Int21h.h"
#include "Layout.h"
#include "azure/push/AzurePushNotification.h"
#include "mobile/MobileDevice.h"

#include "platform/app/Platform.h"

namespace {
QString setting(const QString &key)
{
    auto *p = platform::Platform::current();
    return p ? p->settings().value(key) : QString();
}
} // namespace

QString Globals::BASE_URL()
{
    return setting(platform::Settings::BASE_URL);
}

QString Globals::OCR_BASE_URL()
{
    return setting(platform::Settings::OCR_URL);
}

QString Globals::BaseLocalStore()
{
    auto *p = platform::Platform::current();
    return p ? p->folders().storageDirectory() : QString();
}

QString Globals::GCM_PROJECT_NUMBER()
{
    return setting(platform::Settings::PUSH_SENDER);
}

QString Globals::GA_TRACKING_ID()
{
    return setting(platform::Settings::ANALYTICS_TRACKING_ID);
}

Layout &Globals::layout()
{
    return Layout::that();
}

DataManager &Globals::dataManager()
{
    // qFatal ends the program, so provideDataManager must have run before the first call.
    if (!s_dataManager)
        qFatal("Globals::dataManager: the data manager is not part of this program");
    return s_dataManager();
}

// Stores the accessor without calling it. The pointer starts as a constant null, set before any
// dynamic static initialisation, so a registration made during start-up is not overwritten later.
void Globals::provideDataManager(DataManager &(*that)())
{
    s_dataManager = that;
}

AzurePushNotification *Globals::pushManager()
{
    return AzurePushNotification::that();
}

QString Globals::devicePushToken()
{
    return pushManager()->devicePushToken();
}

QString Globals::versionNumber()
{
    auto *p = platform::Platform::current();
    return p ? p->descriptor().versionNumber() : QString();
}

QString Globals::applicationID()
{
    auto *p = platform::Platform::current();
    return p ? p->descriptor().id() : QString();
}

// Tries the platform's identifier, then the stored GUID, then makes a new one. Without a platform
// no GUID is made, since there is no store to keep it in and the next call would give another.
QString Globals::deviceUid()
{
    auto *p = platform::Platform::current();
    if (!p)
        return QString();
    if (p->identity().isSupported())
        return p->identity().uniqueId();
    const auto stored = p->privateStore().item(DEVICE_ID_ITEM);
    if (stored) {
        const QString id = QString::fromUtf8(*stored);
        // An empty stored item counts as missing and is replaced by a new GUID below.
        if (!id.isEmpty())
            return id;
    }
    const QString id = Int21h::NewGuid();
    // Written back before returning, so that later calls find the same identifier in the store.
    p->privateStore().setItem(DEVICE_ID_ITEM, id.toUtf8());
    return id;
}

QString Globals::deviceType()
{
    if (MobileDevice::is_ANDROID_MobileDeviceApp())
        return QStringLiteral("AND");
    if (MobileDevice::is_IOS_MobileDeviceApp())
        return QStringLiteral("IOS");
    // Whatever is neither an Android nor an iOS app counts as desktop.
    return QStringLiteral("DSK");
}

bool Globals::isDebugger()
{
    auto *p = platform::Platform::current();
    return p && p->device().isDebugger();
}

bool Globals::hasNetwork()
{
    auto *p = platform::Platform::current();
    return p && p->network().isReachable();
}

QString Globals::deviceLocale()
{
    auto *p = platform::Platform::current();
    return localeFor(p ? p->device().language() : QString(), Application_Locale);
}

QString Globals::localeFor(const QString &language, const QStringList &supported)
{
    // first() must not be called on an empty list, so this case leaves early with a null text.
    if (supported.isEmpty())
        return QString();
    const QString code = Int21h::safe(language);
    if (!code.isEmpty()) {
        // With "it_IT" supported, "IT-ch" is cut to "it" and matches, while "en" matches nothing
        // and gets the first entry. The comparison is case-sensitive, so supported entries must
        // begin in lower case.
        const QString prefix = code.left(2).toLower();
        for (const QString &locale : supported) {
            if (locale.startsWith(prefix))
                return locale;
        }
    }
    return supported.first();
}
