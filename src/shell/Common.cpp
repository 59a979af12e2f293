/*
 * Forwards calls to RootSurface for the display surface and frame rate, and to Globals for the
 * device and application facts. It keeps no copy of those values. The one object behind that()
 * exists so that listeners have something to register on, and showNetworkErrorDialog sends its
 * event through it.
 */
#include "Common.h"

#include "CustomEvent.h"
#include "Globals.h"
#include "RootSurface.h"

#include "platform/app/Platform.h"

Common::Common() = default;

Common &Common::that()
{
    // Never destroyed: listeners may still be registered at exit.
    static Common *instance = new Common;
    return *instance;
}

void Common::init(platform::Stage *stage)
{
    RootSurface::init(stage);
}

platform::Stage *Common::stage()
{
    return RootSurface::stage();
}

double Common::frameRate()
{
    return RootSurface::frameRate();
}

QString Common::versionNumber()
{
    return Globals::versionNumber();
}

QString Common::applicationID()
{
    return Globals::applicationID();
}

QString Common::deviceUid()
{
    return Globals::deviceUid();
}

QString Common::deviceType()
{
    return Globals::deviceType();
}

bool Common::isDebugger()
{
    return Globals::isDebugger();
}

bool Common::hasNetwork()
{
    return Globals::hasNetwork();
}

QString Common::deviceLocale()
{
    return Globals::deviceLocale();
}

QString Common::BASE_URL()
{
    return Globals::BASE_URL();
}

int Common::Application_SecureChannel()
{
    return Globals::Application_SecureChannel;
}

const QStringList &Common::Application_Locale()
{
    return Globals::Application_Locale;
}

QString Common::devicePushToken()
{
    return Globals::devicePushToken();
}

bool Common::isEmulator()
{
    // Without a current platform the answer is false. Upper-casing the text first makes the match
    // ignore case, so "Windows" and "windows" both count.
    auto *p = platform::Platform::current();
    return p && p->device().manufacturer().toUpper().contains(QLatin1String("WINDOWS"));
}

void Common::showNetworkErrorDialog(QObject *action)
{
    // The event lives on the stack and is gone when this returns, so a listener must copy the
    // action pointer out of args if it needs it later.
    CustomEvent e(SHOW_NETWORK_ERROR_DIALOG, QVariant::fromValue(action));
    that().dispatchEvent(e);
}
