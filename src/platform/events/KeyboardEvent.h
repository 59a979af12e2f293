#pragma once

#include "platform/events/Event.h"

namespace platform {

// A key press or release on the root surface; cancelable, so a listener can
// prevent the key's default handling (the back key ending the app).
class KeyboardEvent : public Event {
public:
    static inline const QString KEY_DOWN = QStringLiteral("keyDown");
    static inline const QString KEY_UP = QStringLiteral("keyUp");

    KeyboardEvent(const QString &type, int keyCode, uint charCode = 0);

    int keyCode() const { return m_keyCode; }
    uint charCode() const { return m_charCode; }

private:
    int m_keyCode;
    uint m_charCode;
};

} // namespace platform
