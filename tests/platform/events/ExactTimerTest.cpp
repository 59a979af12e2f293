#include "platform/events/ExactTimer.h"

#include "support/LoopHelpers.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using platform::ExactTimer;

TEST(ExactTimerTest, FiresOnceNoSoonerThanItsIntervalAlsoWhenTheThreadWakesMeanwhile)
{
    ExactTimer timer;
    int fired = 0;
    qint64 firedAtNs = 0;
    QElapsedTimer clock;
    QObject::connect(&timer, &ExactTimer::timeout, [&] {
        ++fired;
        firedAtNs = clock.nsecsElapsed();
    });
    clock.start();
    timer.start(20);
    // Events that wake the thread during the wait.
    QTimer::singleShot(3, [] {});
    QTimer::singleShot(7, [] {});
    EXPECT_TRUE(timer.isActive());
    ASSERT_TRUE(testsupport::waitUntil([&] { return fired > 0; }));
    EXPECT_GE(firedAtNs, 20'000'000);
    EXPECT_FALSE(timer.isActive());
    testsupport::spinFor(40);
    EXPECT_EQ(fired, 1);
}

TEST(ExactTimerTest, AStopOrARestartReplacesTheWaitingExpiry)
{
    ExactTimer timer;
    int fired = 0;
    QObject::connect(&timer, &ExactTimer::timeout, [&] { ++fired; });
    timer.start(5);
    timer.stop();
    EXPECT_FALSE(timer.isActive());
    testsupport::spinFor(30);
    EXPECT_EQ(fired, 0);

    // Restarted after its first interval has passed unread: it fires once,
    // at the end of the second.
    QElapsedTimer clock;
    clock.start();
    timer.start(0);
    timer.start(30);
    ASSERT_TRUE(testsupport::waitUntil([&] { return fired > 0; }));
    EXPECT_GE(clock.elapsed(), 30);
    testsupport::spinFor(20);
    EXPECT_EQ(fired, 1);

    timer.start(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return fired == 2; }));
}
