/*
 * Builds key events, which always bubble and are always cancelable.
 */
#include "platform/events/KeyboardEvent.h"

namespace platform {

KeyboardEvent::KeyboardEvent(const QString &type, int keyCode, uint charCode)
    : Event(type, true, true), m_keyCode(keyCode), m_charCode(charCode)
{
}

} // namespace platform
