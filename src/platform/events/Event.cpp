/*
 * Records what listeners decide about an event; EventDispatcher reads these flags while it
 * dispatches.
 */
#include "platform/events/Event.h"

namespace platform {

Event::Event(QString type, bool bubbles, bool cancelable)
    : m_type(std::move(type)), m_bubbles(bubbles), m_cancelable(cancelable)
{
}

Event::~Event() = default;

void Event::preventDefault()
{
    if (m_cancelable)
        m_defaultPrevented = true;
}

void Event::stopPropagation()
{
    m_propagationStopped = true;
}

void Event::stopImmediatePropagation()
{
    // The immediate flag ends only the current object's listeners; this one ends the climb.
    m_propagationStopped = true;
    m_immediateStopped = true;
}

} // namespace platform
