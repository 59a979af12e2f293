/*
 * Builds a bubbling pointer event with the button up and no scrolling.
 */
#include "platform/events/TouchEvent.h"

#include "platform/display/DisplayObject.h"

namespace platform {

TouchEvent::TouchEvent(const QString &type, QPointF local, QPointF stagePos)
    : MouseEvent(type, true, local, stagePos, false)
{
}

} // namespace platform
