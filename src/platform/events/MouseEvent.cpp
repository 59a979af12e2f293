#include "platform/events/MouseEvent.h"

#include "platform/display/DisplayObject.h"

namespace platform {

MouseEvent::MouseEvent(const QString &type, bool bubbles, QPointF local, QPointF stagePos, bool buttonDown,
                       DisplayObject *relatedObject, int delta)
    : Event(type, bubbles), m_local(local), m_stage(stagePos), m_buttonDown(buttonDown), m_related(relatedObject),
      m_delta(delta)
{
}

} // namespace platform
