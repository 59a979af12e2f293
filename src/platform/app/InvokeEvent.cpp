/*
 * Builds the launch event, moving the argument list into it.
 */
#include "platform/app/InvokeEvent.h"

namespace platform {

InvokeEvent::InvokeEvent(QStringList arguments) : Event(INVOKE), m_arguments(std::move(arguments)) {}

} // namespace platform
