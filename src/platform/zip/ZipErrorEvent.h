#pragma once

#include "platform/events/Event.h"

namespace platform {

// Why an extraction failed ("error").
class ZipErrorEvent : public Event {
public:
    ZipErrorEvent(const QString &type, QString message) : Event(type), m_message(std::move(message)) {}

    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace platform
