/*
 * Shares ownership of the action, so it lives as long as the event.
 */
#include "events/ActionEvent.h"

ActionEvent::ActionEvent(const QString &type, std::shared_ptr<SingleAction> action)
    : platform::Event(type), m_action(std::move(action))
{
}
