#pragma once

#include "platform/app/LaunchInfo.h"

#include <QString>

#include <optional>

namespace platform {
class DisplayContainer;
}

// What the application context asks of the canvas at the root of its
// application: its launch information, its content layer, its restart event
// and its loading panel. The last canvas built is known class-wide while it
// lives, so that a context finds it without knowing the canvas's class.
class IAppCanvas {
public:
    // The last canvas built, while it lives; null otherwise.
    static IAppCanvas *current();

    virtual ~IAppCanvas();

    virtual const std::optional<platform::LaunchInfo> &launchInfo() const = 0;
    // The content layer.
    virtual platform::DisplayContainer *MainContainer() const = 0;
    virtual void PostApplicationRestartEvent() = 0;
    // Shows or hides the loading panel.
    virtual void LoadingShow(bool show, bool showAnimation = true, const QString &text = QString()) = 0;

protected:
    // The new canvas becomes the current one.
    IAppCanvas();
};
