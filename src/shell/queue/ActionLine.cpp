/*
 * Plays queued actions one at a time from frame ticks. On a tick, onFrame has check start an
 * action through pick and run when none is running, then ends a wait action whose time is up. Ends
 * come back through onActionEnd, which takes the action off the queue and lets advance choose the
 * next. The running action stays at the front of m_line, and m_starting tells onActionEnd that run
 * is still announcing, so that run's own loop does the follow-up.
 */
#include "queue/ActionLine.h"

#include "Common.h"
#include "events/ActionEvent.h"

#include "platform/app/Clock.h"
#include "platform/display/Stage.h"

#include <algorithm>
#include <utility>

namespace {
const QString TIMER = QStringLiteral("nTimer");
const QString WAIT_TIME = QStringLiteral("parm0");
} // namespace

ActionLine::ActionLine(platform::EventDispatcher *frames, QObject *parent)
    : platform::DisplayContainer(parent), m_frames(frames ? frames : Common::stage())
{
    if (m_frames)
        m_frames->addEventListener(platform::Stage::ENTER_FRAME, this, &ActionLine::onFrame);
}

ActionLine::~ActionLine()
{
    destroy();
}

void ActionLine::addAction(const SingleActionPtr &action)
{
    if (action)
        m_line.append(action);
}

void ActionLine::stopAction()
{
    if (running())
        m_current->stopAction();
}

void ActionLine::destroy()
{
    if (m_frames)
        m_frames->removeEventListener(platform::Stage::ENTER_FRAME, this, &ActionLine::onFrame);
    m_frames = nullptr;
    if (m_current) {
        // Without the listener and the running mark, a later end of this action no longer reaches
        // the line.
        m_current->removeEventListener(SingleAction::ACTION_END, this, &ActionLine::onActionEnd);
        m_current->m_running = false;
    }
    m_current.reset();
    m_line.clear();
    m_starting = false;
    m_endedWhileStarting = false;
}

void ActionLine::onFrame(platform::Event &)
{
    // An idle line starts its next action first, so that an action allowed to
    // start late, picked when its predecessor ended in this tick, waits for
    // the next one.
    check();
    if (running() && m_current->getType() == SingleAction::ACTION_WAIT) {
        const BlackBoardPtr &board = m_current->getBlackBoard();
        // The comparison is strict: with nTimer 5000 and parm0 100, a tick at 5100 leaves the
        // action running and one at 5101 ends it.
        if (platform::Clock::msecs() - board->get(TIMER).toLongLong() > board->get(WAIT_TIME).toDouble())
            m_current->stopAction();
    }
}

void ActionLine::check()
{
    if (m_line.isEmpty() || running())
        return;
    pick();
    run();
}

void ActionLine::pick()
{
    // max_element gives the first of equals, so age decides within a priority: priorities 0, 2, 1,
    // 2 pick index 1 and leave the order 2, 0, 1, 2. The queue must not be empty here.
    const auto highest = std::max_element(m_line.begin(), m_line.end(), [](const auto &a, const auto &b) {
        return a->getPriority() < b->getPriority();
    });
    m_line.move(highest - m_line.begin(), 0);
    m_current = m_line.first();
}

void ActionLine::run()
{
    const QPointer<ActionLine> self(this);
    for (;;) {
        const SingleActionPtr action = m_current;
        m_blackboard->clear();
        m_blackboard = action->getBlackBoard();
        action->addEventListener(SingleAction::ACTION_END, this, &ActionLine::onActionEnd);
        action->m_running = true;
        if (action->getType() == SingleAction::ACTION_WAIT)
            m_blackboard->set(TIMER, platform::Clock::msecs());
        // An action that ends while its start is announced is followed only
        // after the announcements, so that every listener hears its begin
        // before what comes next.
        m_starting = true;
        ActionEvent begin(SingleAction::ACTION_BEGIN, action);
        action->dispatchEvent(begin);
        // A listener may have destroyed the line or emptied it.
        if (!self || m_current != action)
            return;
        ActionEvent lineBegin(SingleAction::ACTION_BEGIN, action);
        dispatchEvent(lineBegin);
        if (!self || m_current != action)
            return;
        m_starting = false;
        // Actions that end during their own start are followed by another turn of this loop, not
        // by nested calls, so a long row of them does not deepen the stack.
        if (!std::exchange(m_endedWhileStarting, false) || !advance(action))
            return;
    }
}

void ActionLine::onActionEnd(ActionEvent &event)
{
    const SingleActionPtr action = event.getAction();
    if (action != m_current || !action->isRunning())
        return;
    action->removeEventListener(SingleAction::ACTION_END, this, &ActionLine::onActionEnd);
    action->m_running = false;
    // pick moved the action to the front and addAction only appends, so the first entry is the one
    // that ended.
    m_line.removeFirst();
    if (m_starting) {
        m_endedWhileStarting = true;
        return;
    }
    if (advance(action))
        run();
}

bool ActionLine::advance(const SingleActionPtr &ended)
{
    if (m_line.isEmpty()) {
        ActionEvent noMore(SingleAction::NO_MORE_ACTION_IN_QUEUE, ended);
        dispatchEvent(noMore);
        return false;
    }
    pick();
    // A pick that may start late stays queued and not running; check picks again at the next tick,
    // so an action of higher priority added meanwhile goes first.
    return !m_current->canDelay();
}
