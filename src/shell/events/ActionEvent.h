#pragma once

#include "platform/events/Event.h"

#include <memory>

class SingleAction;

// A step of an action on an action line: "action_begin", "action_end",
// "no_more" (SingleAction's names), carrying the action.
class ActionEvent : public platform::Event {
public:
    ActionEvent(const QString &type, std::shared_ptr<SingleAction> action);

    const std::shared_ptr<SingleAction> &getAction() const { return m_action; }

private:
    std::shared_ptr<SingleAction> m_action;
};
