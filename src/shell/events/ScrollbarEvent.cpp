/*
 * Stores a plain pointer to the bar, which the event does not own.
 */
#include "events/ScrollbarEvent.h"

ScrollbarEvent::ScrollbarEvent(const QString &type, Scrollbar *sb) : platform::Event(type), sb(sb) {}
