/*
 * Stores the answer text beside the type given to Event.
 */
#include "platform/camera/PermissionEvent.h"

namespace platform {

PermissionEvent::PermissionEvent(const QString &type, QString status)
    : Event(type), m_status(std::move(status))
{
}

} // namespace platform
