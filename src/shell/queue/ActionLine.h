#pragma once

#include "data/BlackBoard.h"
#include "queue/SingleAction.h"

#include "platform/display/DisplayContainer.h"

#include <QList>
#include <QPointer>

class ActionEvent;

// Runs queued actions one after another, driven by frame ticks. On a tick an
// idle line picks the earliest queued action of the highest priority, moves
// it to the front and runs it: the board of the action run before is
// emptied, the line takes the new action's board, the action announces
// "action_begin", then the line does. When the running action ends, the next
// is picked at once and run at once, unless it may start late (it then runs
// at the next tick); an empty line announces "no_more" with the action that
// ended. A wait action notes the clock as "nTimer" on its board and ends at
// the first tick after more than "parm0" milliseconds have passed.
class ActionLine : public platform::DisplayContainer {
    Q_OBJECT
public:
    // `frames` is the source of frame ticks; null means the root surface.
    explicit ActionLine(platform::EventDispatcher *frames = nullptr, QObject *parent = nullptr);
    ~ActionLine() override;

    void addAction(const SingleActionPtr &action);
    // Ends the running action; nothing when none runs.
    void stopAction();
    // The queued actions, the running one included.
    int length() const { return int(m_line.size()); }
    // The board of the running action.
    const BlackBoardPtr &getBlackBoard() const { return m_blackboard; }
    const SingleActionPtr &currentAction() const { return m_current; }
    const QList<SingleActionPtr> &aLine() const { return m_line; }
    // Empties the queue and stops watching frame ticks.
    void destroy();

private:
    void onFrame(platform::Event &);
    void check();
    void pick();
    void run();
    void onActionEnd(ActionEvent &event);
    // After `ended` left the queue: picks the next action and says whether
    // it runs now, or announces "no_more" when none is left.
    bool advance(const SingleActionPtr &ended);
    bool running() const { return m_current && m_current->isRunning(); }

    QPointer<platform::EventDispatcher> m_frames;
    QList<SingleActionPtr> m_line;
    SingleActionPtr m_current;
    BlackBoardPtr m_blackboard = std::make_shared<BlackBoard>();
    bool m_starting = false;
    bool m_endedWhileStarting = false;
};
