#pragma once

namespace platform {
class DisplayObject;
} // namespace platform

// Turns display objects of the kit into buttons. Whether the app runs on a
// phone or tablet changes the look: the console sets it at every init.
class ButtonMaker {
public:
    // Off the phone: the hand cursor, children without pointer input. A
    // clip with frames stops at its first frame and, on a phone unless
    // lForceMobile, shows "_down" while pressed and "_up" otherwise.
    static void makeButton(platform::DisplayObject *sp, bool lForceMobile = false);
    static void unmakeButton(platform::DisplayObject *sp);
    static void enableHandCursor(platform::DisplayObject *xDo);

    static bool lMobile() { return s_lMobile; }
    static void setMobile(bool lMobile) { s_lMobile = lMobile; }

private:
    static inline bool s_lMobile = false;
};
