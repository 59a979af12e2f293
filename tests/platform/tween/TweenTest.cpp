/*
 * Checks tweens that move properties of display objects from their present value to a target.
 * Seeking sets the time directly and makes values exact to test, while the other tests let the
 * event loop drive the tween in real time. Reaching the end calls the completion handler; stopping
 * does not.
 */
#include "platform/tween/Tween.h"

#include "platform/display/Shape.h"
#include "support/LoopHelpers.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace platform;

TEST(Tween, EasingsAtTheMiddleAndTheEnd)
{
    struct Case {
        Tween::Easing easing;
        qreal atHalf;
    };
    // QuadOut at half time gives 1 - 0.5 * 0.5 = 0.75, hence 75 of 100. ScaleY runs from 1 to 3
    // and so reaches 2.5.
    for (const Case &c : {Case{Tween::Easing::Linear, 50}, Case{Tween::Easing::QuadOut, 75}}) {
        Shape a, b;
        b.setAlpha(0);
        Tween tween(1000, c.easing);
        tween.to(&a, Tween::Property::X, 100).to(&b, Tween::Property::Alpha, 1).to(&a, Tween::Property::ScaleY, 3);
        int done = 0;
        tween.onComplete([&] { ++done; });
        tween.start();
        tween.seek(500);
        EXPECT_NEAR(a.x(), c.atHalf, 0.01);
        EXPECT_NEAR(b.alpha(), c.atHalf / 100, 0.0001);
        EXPECT_NEAR(a.scaleY(), 1 + 2 * c.atHalf / 100, 0.0001);
        EXPECT_EQ(done, 0);
        tween.seek(1000);
        EXPECT_EQ(a.x(), 100);
        EXPECT_EQ(b.alpha(), 1);
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(tween.isRunning());
    }
}

TEST(Tween, RunsInRealTimeAndStopsWithoutItsCompletion)
{
    Shape s;
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    Tween tween(200);
    tween.to(&s, Tween::Property::Y, 10).onComplete([&] { done = true; });
    tween.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    // The margin of 10 ms below the duration allows for timer granularity.
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_EQ(s.y(), 10);

    Shape t;
    bool stoppedDone = false;
    Tween stopped(5000);
    stopped.to(&t, Tween::Property::X, 100).onComplete([&] { stoppedDone = true; });
    stopped.start();
    // The tween must be under way first, or stopping it would prove nothing.
    ASSERT_TRUE(testsupport::waitUntil([&] { return t.x() > 0; }));
    stopped.stop();
    const qreal where = t.x();
    testsupport::spinFor(100);
    EXPECT_EQ(t.x(), where);
    EXPECT_LT(where, 100);
    EXPECT_FALSE(stoppedDone);
}

TEST(Tween, ATargetDestroyedOnTheWayIsLeftOut)
{
    auto *gone = new Shape;
    Shape kept;
    bool done = false;
    Tween tween(100);
    tween.to(gone, Tween::Property::X, 50).to(&kept, Tween::Property::X, 50).onComplete([&] { done = true; });
    tween.start();
    // Deleted while the tween still refers to it; the other target must arrive and the completion
    // must still come.
    delete gone;
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_EQ(kept.x(), 50);
}
