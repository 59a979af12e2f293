#pragma once

#include "platform/events/Event.h"

namespace platform {

// Progress of a transfer: bytes loaded so far and the total announced (-1
// when none was announced).
class ProgressEvent : public Event {
public:
    static inline const QString PROGRESS = QStringLiteral("progress");

    ProgressEvent(const QString &type, qint64 bytesLoaded, qint64 bytesTotal);

    qint64 bytesLoaded() const { return m_bytesLoaded; }
    qint64 bytesTotal() const { return m_bytesTotal; }

private:
    qint64 m_bytesLoaded;
    qint64 m_bytesTotal;
};

} // namespace platform
