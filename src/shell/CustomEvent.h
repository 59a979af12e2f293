#pragma once

#include "platform/events/Event.h"

#include <QVariant>

// An event with a type name and one untyped payload, `args` (null when not
// given). It neither bubbles nor can be cancelled. A payload is a QJsonValue
// for JSON-shaped data, or a shared pointer to one of the system's objects.
class CustomEvent : public platform::Event {
public:
    explicit CustomEvent(const QString &type, QVariant args = {});

    const QVariant &args() const { return m_args; }

private:
    QVariant m_args;
};
