/*
 * Builds the event around a plain pointer to its action.
 */
#include "actions/EventActionResponse.h"

EventActionResponse::EventActionResponse(IAction *action, const QString &type)
    : platform::Event(type), m_action(action)
{
}
