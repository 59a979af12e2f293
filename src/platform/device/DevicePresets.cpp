/*
 * Serves a fixed table of phone screens. all builds the table on its first call, and find and
 * listing both walk it in order, so a row added there reaches the lookup and the printed list
 * alike.
 */
#include "platform/device/DevicePresets.h"

#include <cmath>

namespace platform {

const QList<DevicePresets::Preset> &DevicePresets::all()
{
    // Being static, the table outlives every call, which is what lets all return a reference.
    static const QList<Preset> presets = {
        {QStringLiteral("pixel-8"), QStringLiteral("Google Pixel 8"), QSize(1080, 2400), 2.625},
        {QStringLiteral("pixel-8-pro"), QStringLiteral("Google Pixel 8 Pro"), QSize(1344, 2992), 3},
        {QStringLiteral("galaxy-s24"), QStringLiteral("Samsung Galaxy S24"), QSize(1080, 2340), 3},
        {QStringLiteral("galaxy-s24-ultra"), QStringLiteral("Samsung Galaxy S24 Ultra"), QSize(1440, 3120), 3.75},
        {QStringLiteral("galaxy-a54"), QStringLiteral("Samsung Galaxy A54"), QSize(1080, 2340), 2.625},
        {QStringLiteral("iphone-15"), QStringLiteral("Apple iPhone 15"), QSize(1179, 2556), 3},
        {QStringLiteral("iphone-15-pro-max"), QStringLiteral("Apple iPhone 15 Pro Max"), QSize(1290, 2796), 3},
        {QStringLiteral("iphone-se"), QStringLiteral("Apple iPhone SE"), QSize(750, 1334), 2},
    };
    return presets;
}

std::optional<DevicePresets::Preset> DevicePresets::find(const QString &name)
{
    for (const Preset &p : all()) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return std::nullopt;
}

QString DevicePresets::listing()
{
    QString text;
    for (const Preset &p : all()) {
        // The CSS width is the device width divided by the ratio, then rounded: 1080 / 2.625 =
        // 411.43 is printed as 411. The longest name has 17 characters, so padding to 18 keeps the
        // columns straight.
        text += QStringLiteral("%1 %2x%3 at %4 (%5 CSS pixels wide): %6\n")
                    .arg(p.name.leftJustified(18))
                    .arg(p.screen.width())
                    .arg(p.screen.height())
                    .arg(p.pixelRatio)
                    .arg(int(std::lround(p.screen.width() / p.pixelRatio)))
                    .arg(p.label);
    }
    return text;
}

} // namespace platform
