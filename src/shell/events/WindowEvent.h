#pragma once

#include "platform/events/Event.h"

// The notifications of a debug window, sent by the window itself.
class WindowEvent : public platform::Event {
public:
    // The window's close button was pressed.
    static inline const QString CLOSE_WINDOW = QStringLiteral("close_window");
    // A trace window's close-all button was pressed.
    static inline const QString CLOSE_ALL_WINDOW = QStringLiteral("close_all_window");
    // Declared for listeners; no window sends it.
    static inline const QString COPY = QStringLiteral("copy");

    explicit WindowEvent(const QString &type);
};
