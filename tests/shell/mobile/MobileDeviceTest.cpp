/*
 * Feeds a table of simulated players, systems and screens to the platform's device object and
 * checks how the shell classifies each one. A row sets the device values first, then builds a
 * stage and runs Common::init on it, and only then reads the model, the type and the mobile flag.
 * One TestPlatform serves the whole table, so every row has to overwrite all six device values, or
 * the row before would show through.
 */
#include "mobile/MobileDevice.h"

#include "Common.h"
#include "Globals.h"
#include "support/TestPlatform.h"

#include "platform/display/Stage.h"

#include <gtest/gtest.h>

TEST(MobileDeviceTest, KindOfDevice)
{
    // The first two rows pin the phone limit: 1000 by 2400 pixels has a diagonal of 2600, which at
    // 400 dpi is exactly 6.5 inches and still a phone, while 2404 gives about 6.51 and a tablet.
    const struct {
        const char *name;
        // The last row repeats the first with only this value changed, and the result falls from
        // an Android phone to a desktop that is not mobile.
        const char *player;
        const char *version;
        const char *os;
        bool debugger;
        double dpi;
        QSize resolution;
        QSize stage;
        const char *model;
        const char *type;
        bool mobile;
    } cases[] = {
        {"android 6.5 inch", "Desktop", "AND 33,0", "Linux", false, 400, {1000, 2400}, {1, 1}, "AND/PHONE", "AND", true},
        {"android 6.51 inch", "Desktop", "AND 33,0", "Linux", false, 400, {1000, 2404}, {1, 1}, "AND/TABLET", "AND", true},
        // The development runtime measures the surface, not the resolution.
        {"android dev runtime", "Desktop", "AND 33,0", "Linux", true, 160, {100, 100}, {1080, 1920}, "AND/TABLET", "AND", true},
        {"ios dev 1334", "Desktop", "IOS 16,0", "iPhone OS", true, 326, {750, 1334}, {750, 1334}, "XXX", "IOS", true},
        {"ios dev 1136", "Desktop", "IOS 16,0", "iPad OS", true, 326, {640, 1136}, {640, 1136}, "IOS/IPHONE", "IOS", true},
        {"ios dev 2048", "Desktop", "IOS 16,0", "iPhone OS", true, 264, {1536, 2048}, {2048, 1536}, "IOS/IPAD", "IOS", true},
        {"iphone", "Desktop", "IOS 16,0", "iPhone OS 16.1", false, 326, {750, 1334}, {750, 1334}, "IOS/IPHONE", "IOS", true},
        {"ipad", "Desktop", "IOS 16,0", "iPad OS 16.1", false, 264, {1536, 2048}, {1536, 2048}, "IOS/IPAD", "IOS", true},
        {"desktop", "Desktop", "LNX 6,4,2", "Debian", false, 96, {1920, 1080}, {1080, 1920}, "XXX", "DSK", false},
        {"not installed", "PlugIn", "AND 33,0", "Linux", false, 400, {1000, 2400}, {1, 1}, "XXX", "DSK", false},
    };
    testsupport::TestPlatform test;
    auto &device = test.platform().device();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device.setPlayerType(QString::fromLatin1(c.player));
        device.setVersion(QString::fromLatin1(c.version));
        device.setOs(QString::fromLatin1(c.os));
        device.setDebugger(c.debugger);
        device.setScreenDpi(c.dpi);
        device.setScreenResolution(c.resolution);
        platform::Stage stage(c.stage);
        Common::init(&stage);
        EXPECT_EQ(MobileDevice::getShortDeviceModelID(), QString::fromLatin1(c.model));
        EXPECT_EQ(Globals::deviceType(), QString::fromLatin1(c.type));
        EXPECT_EQ(MobileDevice::is_MobileDeviceApp(), c.mobile);
        // The two names for the same question are compared with each other, not with an expected
        // value, so they must agree on desktops too.
        EXPECT_EQ(MobileDevice::is_IOS_Phone(), MobileDevice::is_iPhone_MobileDeviceApp());
        EXPECT_EQ(MobileDevice::is_IOS_Tablet(), MobileDevice::is_iPad_MobileDeviceApp());
    }
}
