#pragma once

#include <QRectF>
#include <QString>

namespace platform {
class DisplayContainer;
class DisplayObject;
}

// The drawn clips of the code scanner, in design units of the portrait
// canvas (1440 by 1920): the interface with its buttons and messages, and
// the aiming frame around the capture strip.
class OcrAssets {
public:
    // The strip that the scanner cuts out of the shot.
    static constexpr QRectF CAPTURE_RECT{210, 845, 1020, 180};

    // The interface: buttons btnChiudi, btnScatta, btnOK, btnKO (clips whose
    // "_up" frame shows the button) and the messages mcAlert and
    // mcAlertPermission.
    static platform::DisplayContainer *McOCRIntefaccia();
    // The aiming frame: the picture around the strip dimmed, corner marks and
    // a hint. Nothing is drawn inside the strip, so the shot shows only the code.
    static platform::DisplayContainer *McOcrBg();

    // The first descendant of `container` with that name, depth first; null
    // when none.
    static platform::DisplayObject *findChild(const platform::DisplayContainer *container, const QString &name);
};
