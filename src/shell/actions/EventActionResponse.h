#pragma once

#include "platform/events/Event.h"

class IAction;

// Fired on an action when it ends; `action` is the action itself.
class EventActionResponse : public platform::Event {
public:
    static inline const QString EVENT_ACTION_DONE = QStringLiteral("EVENT_ACTION_DONE");

    explicit EventActionResponse(IAction *action, const QString &type = EVENT_ACTION_DONE);

    IAction *action() const { return m_action; }

private:
    IAction *m_action;
};
