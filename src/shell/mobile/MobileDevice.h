#pragma once

#include <QString>

// Which kind of device the application runs on, from the runtime and device
// facts and the root surface. Static tests without state.
class MobileDevice {
public:
    // Diagonals up to this many inches are phones.
    static constexpr double PHONE_MAX_INCHES = 6.5;

    static bool is_MobileDeviceApp();
    static bool is_ANDROID_MobileDeviceApp();
    static bool is_IOS_MobileDeviceApp();
    static bool is_iPad_MobileDeviceApp();
    static bool is_iPhone_MobileDeviceApp();
    static bool is_IOS_Phone() { return is_iPhone_MobileDeviceApp(); }
    static bool is_IOS_Tablet() { return is_iPad_MobileDeviceApp(); }
    static bool is_AND_Phone();
    static bool is_AND_Tablet();
    // "IOS/IPHONE", "IOS/IPAD", "AND/PHONE", "AND/TABLET" or "XXX".
    static QString getShortDeviceModelID();

    // The screen's diagonal in inches.
    static double screenInches();
};
