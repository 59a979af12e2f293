/*
 * Builds an action with its type and numbered parameters, and announces its end as an event that
 * carries the action itself.
 */
#include "queue/SingleAction.h"

#include "events/ActionEvent.h"

#include <algorithm>

SingleAction::SingleAction(const QString &type, const QVariantList &parameters)
{
    ++s_instanceCounter;
    m_type = type.isEmpty() ? QStringLiteral("_action") + QString::number(s_instanceCounter) : type;
    setBlackBoard(parameters);
}

SingleActionPtr SingleAction::make(const QString &type, const QVariantList &parameters)
{
    // The constructor is private, so make_shared cannot reach it.
    return SingleActionPtr(new SingleAction(type, parameters));
}

SingleAction::~SingleAction() = default;

void SingleAction::stopAction()
{
    // shared_from_this needs an owning shared pointer, which make provides.
    ActionEvent event(ACTION_END, shared_from_this());
    dispatchEvent(event);
}

void SingleAction::setPriority(int priority)
{
    m_priority = std::clamp(priority, PRIORITY_NORMAL, PRIORITY_HIGHEST);
}

void SingleAction::setBlackBoard(const QVariantList &parameters)
{
    // Keys are overwritten, not cleared first: storing one value after three replaces parm0 and
    // keeps parm1 and parm2.
    for (int i = 0; i < parameters.size(); ++i)
        m_blackboard->set(QStringLiteral("parm") + QString::number(i), parameters[i]);
}
