#pragma once

#include "data/BlackBoard.h"

#include "platform/events/EventDispatcher.h"

#include <QString>
#include <QVariantList>

#include <memory>

// One step of an action line: a type, a priority, its parameters on a board
// ("parm0", "parm1", ...), and whether it may start one frame tick late.
// Actions are shared: the line and the caller hold them by pointer.
class SingleAction : public platform::EventDispatcher, public std::enable_shared_from_this<SingleAction> {
    Q_OBJECT
public:
    static constexpr int PRIORITY_NORMAL = 0;
    static constexpr int PRIORITY_HIGH = 1;
    static constexpr int PRIORITY_HIGHEST = 2;

    static inline const QString ACTION_BEGIN = QStringLiteral("action_begin");
    static inline const QString ACTION_END = QStringLiteral("action_end");
    static inline const QString NO_MORE_ACTION_IN_QUEUE = QStringLiteral("no_more");
    // The type of a wait action: it ends itself once more than "parm0"
    // milliseconds have passed since it began.
    static inline const QString ACTION_WAIT = QStringLiteral("action_wait");

    // Each action made raises the class-wide count; an action without a type
    // is named "_action" followed by the count it raised.
    static std::shared_ptr<SingleAction> make(const QString &type = {}, const QVariantList &parameters = {});
    ~SingleAction() override;

    // Announces "action_end": the action is over. The line hears it only
    // from its running action.
    void stopAction();
    void setDelay(bool lCanDelay) { m_canDelay = lCanDelay; }
    bool canDelay() const { return m_canDelay; }
    // Held within PRIORITY_NORMAL and PRIORITY_HIGHEST.
    void setPriority(int priority);
    int getPriority() const { return m_priority; }
    const QString &getType() const { return m_type; }
    const BlackBoardPtr &getBlackBoard() const { return m_blackboard; }
    // Stores the elements as "parm" followed by their position.
    void setBlackBoard(const QVariantList &parameters);
    bool isRunning() const { return m_running; }

    static int instanceCounter() { return s_instanceCounter; }

private:
    friend class ActionLine;
    SingleAction(const QString &type, const QVariantList &parameters);

    QString m_type;
    int m_priority = PRIORITY_NORMAL;
    BlackBoardPtr m_blackboard = std::make_shared<BlackBoard>();
    bool m_running = false;
    bool m_canDelay = false;

    static inline int s_instanceCounter = 0;
};

using SingleActionPtr = std::shared_ptr<SingleAction>;
