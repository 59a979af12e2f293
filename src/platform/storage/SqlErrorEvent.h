/*
 * Carries an SqlError to the listeners of a dispatched event, keeping its own copy and handing it
 * out read-only.
 */
#pragma once

#include "platform/events/Event.h"
#include "platform/storage/SqlError.h"

namespace platform {

// A connection's failure report ("error").
class SqlErrorEvent : public Event {
public:
    SqlErrorEvent(const QString &type, SqlError error) : Event(type), m_error(std::move(error)) {}

    const SqlError &error() const { return m_error; }

private:
    SqlError m_error;
};

} // namespace platform
