/*
 * Carries two byte counts, unchecked, in an event that neither bubbles nor cancels.
 */
#include "platform/events/ProgressEvent.h"

namespace platform {

ProgressEvent::ProgressEvent(const QString &type, qint64 bytesLoaded, qint64 bytesTotal)
    : Event(type), m_bytesLoaded(bytesLoaded), m_bytesTotal(bytesTotal)
{
}

} // namespace platform
