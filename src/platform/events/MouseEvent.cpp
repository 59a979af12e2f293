/*
 * Fills in a pointer event; the caller chooses whether it bubbles, and it is never cancelable.
 */
#include "platform/events/MouseEvent.h"

namespace platform {

MouseEvent::MouseEvent(const QString &type, bool bubbles, QPointF local, QPointF stagePos, bool buttonDown,
                       int delta)
    : Event(type, bubbles), m_local(local), m_stage(stagePos), m_buttonDown(buttonDown), m_delta(delta)
{
}

} // namespace platform
