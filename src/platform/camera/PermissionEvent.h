#pragma once

#include "platform/events/Event.h"

#include <QString>

namespace platform {

// The answer to a camera permission request: one of the Camera::PERMISSION_*
// texts.
class PermissionEvent : public Event {
public:
    static inline const QString PERMISSION_STATUS = QStringLiteral("permissionStatus");

    PermissionEvent(const QString &type, QString status);

    const QString &status() const { return m_status; }

private:
    QString m_status;
};

} // namespace platform
