/*
 * Passes the type string to the base event and adds no data.
 */
#include "events/WindowEvent.h"

WindowEvent::WindowEvent(const QString &type) : platform::Event(type) {}
