/*
 * Sorts the running device into iOS or Android, phone or tablet. The platform comes from the
 * player type and version string; iOS models are then told apart by the operating system name,
 * Android ones by the screen diagonal. Under a debugger the root surface's full-screen size is
 * used for both instead. With no current platform the tests are false and the diagonal is 0.
 */
#include "mobile/MobileDevice.h"

#include "RootSurface.h"

#include "platform/app/Platform.h"
#include "platform/display/Stage.h"


#include <algorithm>
#include <cmath>

namespace {
platform::DeviceInfo *device()
{
    auto *p = platform::Platform::current();
    return p ? &p->device() : nullptr;
}

bool installedWith(const QString &code)
{
    auto *d = device();
    return d && d->playerType() == platform::DeviceInfo::INSTALLED_APPLICATION && d->version().contains(code);
}

// The larger side of the root surface's full-screen size.
int longSide()
{
    auto *stage = RootSurface::stage();
    // Taking the larger side gives the same result in portrait and landscape.
    return stage ? std::max(stage->fullScreenWidth(), stage->fullScreenHeight()) : 0;
}

bool osNamesIPad()
{
    auto *d = device();
    return d && d->os().contains(QLatin1String("iPad"));
}
} // namespace

bool MobileDevice::is_MobileDeviceApp()
{
    return is_IOS_MobileDeviceApp() || is_ANDROID_MobileDeviceApp();
}

bool MobileDevice::is_ANDROID_MobileDeviceApp()
{
    return installedWith(QStringLiteral("AND"));
}

bool MobileDevice::is_IOS_MobileDeviceApp()
{
    return installedWith(QStringLiteral("IOS"));
}

bool MobileDevice::is_iPad_MobileDeviceApp()
{
    if (!is_IOS_MobileDeviceApp())
        return false;
    // device() is not null here, since the iOS test above has already passed.
    if (device()->isDebugger()) {
        const int side = longSide();
        return side == 1024 || side == 2048;
    }
    return osNamesIPad();
}

bool MobileDevice::is_iPhone_MobileDeviceApp()
{
    if (!is_IOS_MobileDeviceApp())
        return false;
    // In a debugger a long side in neither list, such as 1334, is neither iPhone nor iPad, and the
    // model ID becomes "XXX".
    if (device()->isDebugger()) {
        const int side = longSide();
        return side == 480 || side == 960 || side == 1136;
    }
    return !osNamesIPad();
}

bool MobileDevice::is_AND_Phone()
{
    return is_ANDROID_MobileDeviceApp() && screenInches() <= PHONE_MAX_INCHES;
}

bool MobileDevice::is_AND_Tablet()
{
    return is_ANDROID_MobileDeviceApp() && screenInches() > PHONE_MAX_INCHES;
}

QString MobileDevice::getShortDeviceModelID()
{
    if (is_IOS_Phone())
        return QStringLiteral("IOS/IPHONE");
    if (is_IOS_Tablet())
        return QStringLiteral("IOS/IPAD");
    if (is_AND_Phone())
        return QStringLiteral("AND/PHONE");
    if (is_AND_Tablet())
        return QStringLiteral("AND/TABLET");
    return QStringLiteral("XXX");
}

double MobileDevice::screenInches()
{
    auto *d = device();
    // Keeps the division below from a zero dpi; the resulting 0 inches makes an Android device a
    // phone.
    if (!d || d->screenDpi() <= 0)
        return 0;
    double w = d->screenResolution().width();
    double h = d->screenResolution().height();
    if (d->isDebugger()) {
        auto *stage = RootSurface::stage();
        w = stage ? stage->fullScreenWidth() : 0;
        h = stage ? stage->fullScreenHeight() : 0;
    }
    // 1280 by 720 at 320 dpi is 4 by 2.25 inches, a diagonal of about 4.59: a phone.
    return std::hypot(w / d->screenDpi(), h / d->screenDpi());
}
