#pragma once

#include "platform/events/Event.h"

#include <QStringList>

namespace platform {

// The application was invoked (launched), with its arguments.
class InvokeEvent : public Event {
public:
    static inline const QString INVOKE = QStringLiteral("invoke");

    explicit InvokeEvent(QStringList arguments);

    const QStringList &arguments() const { return m_arguments; }

private:
    QStringList m_arguments;
};

} // namespace platform
