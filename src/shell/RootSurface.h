#pragma once

#include <QPointer>

namespace platform {
class Stage;
}

// The root display surface and its frame rate, as the application's start
// gave them. Layout and the device tests read the surface here, below the
// Common facade that also forwards the Globals facts.
class RootSurface {
public:
    // Keeps the surface and takes its frame rate.
    static void init(platform::Stage *stage);
    // Null before init.
    static platform::Stage *stage();
    // 25 until init, then the surface's frame rate.
    static double frameRate();

private:
    static inline QPointer<platform::Stage> s_stage;
    static inline double s_frameRate = 25;
};
