#pragma once

#include "platform/events/MouseEvent.h"

namespace platform {

// A touch gesture on the display tree, with the positions of a pointer
// event. A tap (a touch pressed and lifted on the same object) comes right
// after the click that the same touch gives, and bubbles like it.
class TouchEvent : public MouseEvent {
public:
    static inline const QString TOUCH_TAP = QStringLiteral("touchTap");

    TouchEvent(const QString &type, QPointF local, QPointF stagePos);
};

} // namespace platform
