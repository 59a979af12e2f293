#pragma once

#include "platform/events/Event.h"

class Scrollbar;

// A scroll bar's position changed; sent by the bar's display container.
class ScrollbarEvent : public platform::Event {
public:
    static inline const QString SCROLL_CHANGED = QStringLiteral("scroll_changed");

    ScrollbarEvent(const QString &type, Scrollbar *sb);

    // The bar that moved.
    Scrollbar *sb;
};
