/*
 * Checks the order and the timing in which an action line runs its queued actions on a stage with
 * live frame ticks. TickedLine counts the ticks and notes what the line announces, relative to the
 * moment of queueing, so that an expected run is a short list of strings. Apart from the wait, the
 * actions here run until they are stopped: mostly a listener on the begin event does it, at once
 * or some ticks later, and the line then goes on. Further tests cover the blackboard of the
 * running action, destroying the line, and the names and priority limits of single actions.
 */
#include "queue/ActionLine.h"

#include "events/ActionEvent.h"
#include "queue/SingleAction.h"

#include "platform/app/Clock.h"
#include "platform/display/Stage.h"
#include "support/LoopHelpers.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// An action line on a stage whose frames really tick, with the tick count
// and what the line announced, each as "<what> <action>@<ticks since the
// actions were queued>".
struct TickedLine : QObject {
    platform::Stage stage{QSize(100, 100)};
    int ticks = 0;
    // Subtracted from the tick count in what is heard, so the first tick after queueing reads as
    // 1. It stays 0 in tests that do not call betweenTicks().
    int queuedAt = 0;
    QStringList heard;
    ActionLine *line;

    TickedLine()
    {
        // At 50 frames a second a tick comes about every 20 ms, so runs of a few ticks stay short.
        stage.setFrameRate(50);
        // Counted before the line looks at the tick.
        stage.addEventListener(platform::Stage::ENTER_FRAME, this, [this](platform::Event &) { ++ticks; }, 100);
        line = new ActionLine(&stage, this);
        for (const QString &type : {SingleAction::ACTION_BEGIN, SingleAction::NO_MORE_ACTION_IN_QUEUE}) {
            // The cast holds because both types heard here are sent as ActionEvent. For no_more
            // the action named is the one that ended last.
            line->addEventListener(type, this, [this](platform::Event &e) {
                const QString what = e.type() == SingleAction::ACTION_BEGIN ? "begin" : "no_more";
                heard << QStringLiteral("%1 %2@%3")
                             .arg(what, static_cast<ActionEvent &>(e).getAction()->getType())
                             .arg(ticks - queuedAt);
            });
        }
    }
    // Waits for a tick, so that the actions are queued between two ticks.
    void betweenTicks()
    {
        // The caller queues its actions right after this without going back to the event loop, so
        // all of them are in the line before the next tick.
        const int now = ticks;
        ASSERT_TRUE(waitUntil([&] { return ticks > now; }));
        queuedAt = ticks;
    }
    // The last entry is enough to look at, since the emptied line is the final announcement of a
    // run.
    bool waitNoMore()
    {
        return waitUntil([this] { return !heard.isEmpty() && heard.last().startsWith("no_more"); });
    }
};

// One queued action of a case: it ends itself `hold` ticks after it began
// (0: while its begin is announced) and may stop another queued action when
// it begins.
struct Step {
    QString type;
    int priority = SingleAction::PRIORITY_NORMAL;
    // A delayed action begins one tick after its predecessor ended: with a ending at tick 1, b
    // begins at 2. Without the delay both fall in the same tick.
    bool delay = false;
    int hold = 0;
    QString stopsAtBegin = {};
};

} // namespace

TEST(ActionLineTest, RunsByPriorityOnFrameTicks)
{
    struct Case {
        const char *what;
        // Queued in this order. In the third case a begins at tick 1 and holds 2, so it ends at 3;
        // b begins in that same tick, holds 1, and the line is empty at 4.
        QList<Step> steps;
        QStringList heard;
    } cases[] = {
        {"priority 2 before two of 0, in the order added",
         {{"a"}, {"b"}, {"c", SingleAction::PRIORITY_HIGHEST}},
         {"begin c@1", "begin a@1", "begin b@1", "no_more b@1"}},
        {"priority 1 between",
         {{"a"}, {"b", SingleAction::PRIORITY_HIGH}, {"c", SingleAction::PRIORITY_HIGHEST}, {"d", 1}},
         {"begin c@1", "begin b@1", "begin d@1", "begin a@1", "no_more a@1"}},
        {"a successor starts in the tick its predecessor ends",
         {{"a", 0, false, 2}, {"b", 0, false, 1}},
         {"begin a@1", "begin b@3", "no_more b@4"}},
        {"a late successor starts one tick later",
         {{"a"}, {"b", 0, true}, {"c"}},
         {"begin a@1", "begin b@2", "begin c@2", "no_more c@2"}},
        {"stopping a queued action changes nothing",
         {{"a", 0, false, 1, "b"}, {"b"}},
         {"begin a@1", "begin b@2", "no_more b@2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TickedLine t;
        // Keyed by type, so that a step can name another action to stop; two steps of one case
        // must not share a type, or the later would replace the earlier. The map also keeps the
        // actions alive for the raw pointers captured below.
        QHash<QString, SingleActionPtr> actions;
        for (const Step &step : c.steps) {
            auto action = SingleAction::make(step.type);
            action->setPriority(step.priority);
            action->setDelay(step.delay);
            actions.insert(step.type, action);
        }
        for (const Step &step : c.steps) {
            SingleAction *action = actions.value(step.type).get();
            // The step and the action are captured by value, because the loop variables are gone
            // by the time the line begins the action.
            action->addEventListener(SingleAction::ACTION_BEGIN, &t, [&, step, action](platform::Event &) {
                if (!step.stopsAtBegin.isEmpty()) {
                    actions.value(step.stopsAtBegin)->stopAction();
                    // Nothing has left the line at this point: the running action still counts,
                    // and so does the queued one that was just stopped.
                    EXPECT_EQ(t.line->length(), int(c.steps.size()));
                }
                // Stopping inside the begin event ends the action in the tick it began, which is
                // why c, a and b of the first case all begin at tick 1.
                if (step.hold == 0) {
                    action->stopAction();
                    return;
                }
                // The count already includes the current tick, so an action that begins at tick 3
                // and holds 1 ends at tick 4.
                const int endAt = t.ticks + step.hold;
                // Priority 50 comes after the counting at 100, so the comparison sees the new
                // count. The count equals endAt in one tick only, so the listener can stay
                // attached without stopping the action twice.
                t.stage.addEventListener(
                    platform::Stage::ENTER_FRAME, action,
                    [&t, action, endAt](platform::Event &) {
                        if (t.ticks == endAt)
                            action->stopAction();
                    },
                    50);
            });
        }
        t.betweenTicks();
        for (const Step &step : c.steps)
            t.line->addAction(actions.value(step.type));
        EXPECT_EQ(t.line->length(), int(c.steps.size()));
        ASSERT_TRUE(t.waitNoMore());
        EXPECT_EQ(t.heard, c.heard);
        EXPECT_EQ(t.line->length(), 0);
    }
}

TEST(ActionLineTest, AWaitEndsAtTheFirstTickAfterItsTime)
{
    TickedLine t;
    auto wait = SingleAction::make(SingleAction::ACTION_WAIT, {500});
    auto next = SingleAction::make("next");
    next->addEventListener(SingleAction::ACTION_BEGIN, &t, [&](platform::Event &) { next->stopAction(); });
    // Stays at -1 if the wait never begins, which the ASSERT_GE below catches before the times are
    // compared.
    qint64 started = -1;
    wait->addEventListener(SingleAction::ACTION_BEGIN, &t, [&](platform::Event &) {
        // Read while the wait is running, because an action's board is emptied when it ends.
        started = wait->getBlackBoard()->get("nTimer").toLongLong();
    });
    // The clock at each tick, read before and after the line looked at it.
    QList<qint64> before, after;
    t.stage.addEventListener(platform::Stage::ENTER_FRAME, &t, [&](platform::Event &) {
        before << platform::Clock::msecs();
    }, 99);
    t.stage.addEventListener(platform::Stage::ENTER_FRAME, &t, [&](platform::Event &) {
        after << platform::Clock::msecs();
    }, -100);
    t.betweenTicks();
    // Ticks before the queueing have left readings too, so this is the index of the first tick
    // after it.
    const qsizetype firstTick = before.size();
    t.line->addAction(wait);
    t.line->addAction(next);
    ASSERT_TRUE(t.waitNoMore());
    ASSERT_EQ(t.heard.size(), 3);
    EXPECT_EQ(t.heard[0], "begin action_wait@1");
    // The next action begins in the tick in which the wait ends, so the number after the @ is the
    // wait's end tick as well.
    const int endTick = t.heard[1].section('@', 1).toInt();
    EXPECT_EQ(t.heard[1], QStringLiteral("begin next@%1").arg(endTick));
    EXPECT_EQ(t.heard[2], QStringLiteral("no_more next@%1").arg(endTick));
    ASSERT_GE(started, 0);
    // Tick n (from 1) after queueing is index firstTick + n - 1.
    EXPECT_GT(after[firstTick + endTick - 1] - started, 500);
    // One tick earlier the line still found 500 ms or less, so the earlier reading of that tick
    // cannot be above it. With an end at tick 27 this is index firstTick + 25.
    EXPECT_LE(before[firstTick + endTick - 2] - started, 500);
}

TEST(ActionLineTest, TheBoardFollowsTheRunningAction)
{
    TickedLine t;
    auto first = SingleAction::make("first", {1, "x"});
    auto second = SingleAction::make("second", {2});
    // The arguments land on the board in order, as parm0, parm1 and so on.
    EXPECT_EQ(first->getBlackBoard()->getBoard(), (QVariantMap{{"parm0", 1}, {"parm1", "x"}}));
    first->addEventListener(SingleAction::ACTION_BEGIN, &t, [&](platform::Event &) {
        EXPECT_EQ(t.line->getBlackBoard(), first->getBlackBoard());
        EXPECT_EQ(t.line->currentAction(), first);
        EXPECT_TRUE(first->isRunning());
        first->stopAction();
    });
    second->addEventListener(SingleAction::ACTION_BEGIN, &t, [&](platform::Event &) {
        // The first action has ended, and its board is already empty, before the second is
        // announced; its values can be read only while it runs.
        EXPECT_FALSE(first->isRunning());
        EXPECT_TRUE(first->getBlackBoard()->getBoard().isEmpty());
        EXPECT_EQ(t.line->getBlackBoard(), second->getBlackBoard());
        EXPECT_EQ(t.line->getBlackBoard()->get("parm0"), 2);
    });
    t.line->addAction(first);
    t.line->addAction(second);
    // The second listener does not stop its action, so it stays running until the line is told to
    // stop.
    ASSERT_TRUE(waitUntil([&] { return second->isRunning(); }));
    // The line's stopAction ends the running action; with nothing running it
    // does nothing.
    t.line->stopAction();
    // The emptied line is announced inside stopAction, not at the next tick, so the entry is there
    // at once and carries the current count.
    EXPECT_EQ(t.heard.last(), QStringLiteral("no_more second@%1").arg(t.ticks));
    const QStringList heard = t.heard;
    t.line->stopAction();
    EXPECT_EQ(t.heard, heard);
}

TEST(ActionLineTest, DestroyEmptiesTheLineAndStopsWatchingTicks)
{
    TickedLine t;
    auto action = SingleAction::make();
    t.line->addAction(action);
    t.line->destroy();
    EXPECT_EQ(t.line->length(), 0);
    t.line->addAction(SingleAction::make());
    const int now = t.ticks;
    // At least three more ticks pass. An action added after destroy() is accepted, but no tick
    // begins it, so nothing is heard.
    ASSERT_TRUE(waitUntil([&] { return t.ticks > now + 2; }));
    EXPECT_TRUE(t.heard.isEmpty());
}

TEST(SingleActionTest, NamesAndPriorities)
{
    // The counter is shared by the whole process, so the test measures from its current value.
    // Named actions count as well: the named one takes before + 1 and the unnamed one before + 2.
    const int before = SingleAction::instanceCounter();
    auto named = SingleAction::make("named");
    auto unnamed = SingleAction::make();
    EXPECT_EQ(named->getType(), "named");
    EXPECT_EQ(unnamed->getType(), QStringLiteral("_action%1").arg(before + 2));
    EXPECT_EQ(unnamed->getPriority(), SingleAction::PRIORITY_NORMAL);
    EXPECT_FALSE(unnamed->canDelay());
    // Pairs of the value given and the value held. Values outside 0 to 2 are pulled to the nearer
    // end, so 5 becomes 2 and -1 becomes 0.
    for (const auto &[given, held] : {std::pair{5, 2}, {-1, 0}, {1, 1}, {2, 2}, {0, 0}}) {
        unnamed->setPriority(given);
        EXPECT_EQ(unnamed->getPriority(), held) << given;
    }
}
