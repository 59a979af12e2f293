/*
 * Passes the type to the base event and moves the payload in.
 */
#include "CustomEvent.h"

CustomEvent::CustomEvent(const QString &type, QVariant args) : platform::Event(type), m_args(std::move(args)) {}
