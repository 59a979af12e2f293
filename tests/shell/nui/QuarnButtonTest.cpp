/*
 * Drives a button wrapper around a movie clip with simulated pointer input and checks its looks,
 * its click events and the helper functions that attach it. The fixture puts a filled 100 by 100
 * clip at 100,100 on a stage, so a pointer at 150,150 hits its middle and one at 10,10 misses it.
 * Looks come from the clip's labelled frames or, when it has no labels, from a glow and a half
 * alpha, and the tests read them back from the clip itself.
 */
#include "nui/QuarnButton.h"

#include "Int21g.h"
#include "support/TestPlatform.h"

#include "platform/display/Bitmap.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

using platform::MovieClip;
using platform::Stage;

namespace {
// Counts through a member function and not a lambda, so that each listener() names the same object
// and method. The helper test relies on two such listeners counting as one handler.
struct Clicks : QObject {
    int count = 0;
    void onClick(platform::Event &) { ++count; }
    Int21g::Listener listener() { return Int21g::Listener::of(this, &Clicks::onClick); }
};

// A 100 by 100 button clip on a stage, with the given frame labels.
struct Fixture {
    explicit Fixture(const QStringList &labels) : stage(QSize(300, 300)), clip(new MovieClip)
    {
        // With the frames stopped, a change between two checks comes from the test's own pointer
        // calls and not from a passing tick.
        stage.stopFrames();
        for (const QString &label : labels)
            clip->addFrame(label);
        // The fill gives the clip an area that the pointer can hit.
        clip->graphics().beginFill(0x3366CC);
        clip->graphics().drawRect(0, 0, 100, 100);
        clip->setPosition(100, 100);
        stage.addChild(clip);
    }
    // Puts frame label, alpha and filter count into one string, so that a whole sequence of looks
    // can be compared as a list. The text "_up a=1 f=0" is the up frame, opaque and without
    // filters.
    QString state() const
    {
        return QStringLiteral("%1 a=%2 f=%3").arg(clip->currentFrameLabel()).arg(clip->alpha()).arg(clip->filters().size());
    }
    // Presses and releases at the clip's middle. Only the release carries the touch flag; the
    // press is the same for both kinds.
    void tap(bool touch)
    {
        stage.pointerDown({150, 150});
        stage.pointerUp({150, 150}, touch);
    }
    Stage stage;
    MovieClip *clip;
};

const QStringList ALL{QStringLiteral("_up"), QStringLiteral("_over"), QStringLiteral("_down"), QStringLiteral("_disabled")};
} // namespace

TEST(QuarnButton, WithAllFourLabelsOnlyFramesShowTheStates)
{
    Fixture f(ALL);
    auto *button = new QuarnButton(f.clip);
    EXPECT_EQ(QuarnButton::wrapperOf(f.clip), button);
    EXPECT_FALSE(button->downFilter().has_value());
    EXPECT_EQ(button->disabledAlpha(), 1);
    EXPECT_TRUE(f.clip->buttonMode() && f.clip->useHandCursor());

    // One entry for each step: rest, hover, press, release, leave, disable. The release leads back
    // to _over and not to _up, because the pointer is still on the clip.
    QStringList seen{f.state()};
    f.stage.pointerMove({150, 150});
    seen << f.state();
    f.stage.pointerDown({150, 150});
    seen << f.state();
    f.stage.pointerUp({150, 150});
    seen << f.state();
    f.stage.pointerMove({10, 10});
    seen << f.state();
    button->setEnabled(false);
    seen << f.state();
    EXPECT_EQ(seen, (QStringList{"_up a=1 f=0", "_over a=1 f=0", "_down a=1 f=0", "_over a=1 f=0", "_up a=1 f=0",
                                 "_disabled a=1 f=0"}));
    EXPECT_FALSE(f.clip->mouseEnabled());
}

TEST(QuarnButton, WithoutLabelsAPressedButtonGlowsAndADisabledOneIsHalfSeen)
{
    Fixture f({});
    auto *button = new QuarnButton(f.clip);
    ASSERT_TRUE(button->downFilter().has_value());
    EXPECT_EQ(*button->downFilter(), platform::GlowFilter(0xFFFFFF, 1, 30, 30, 2));
    f.stage.pointerDown({150, 150});
    EXPECT_EQ(f.clip->filters(), QList<platform::GlowFilter>{*button->downFilter()});
    f.stage.pointerUp({150, 150});
    EXPECT_TRUE(f.clip->filters().isEmpty());
    button->setEnabled(false);
    EXPECT_EQ(f.clip->alpha(), 0.5);
    EXPECT_FALSE(button->enabled());
    button->setEnabled(true);
    EXPECT_EQ(f.clip->alpha(), 1);

    // Without the default flags there is no stand-in look.
    Fixture g({});
    auto *plain = new QuarnButton(g.clip, 0);
    g.stage.pointerDown({150, 150});
    EXPECT_TRUE(g.clip->filters().isEmpty());
    plain->setEnabled(false);
    EXPECT_EQ(g.clip->alpha(), 1);
}

TEST(QuarnButton, TouchDevicesAnswerTheTapAndMiceTheClick)
{
    struct Case {
        const char *name;
        int flags;
        bool mobileDevice;
        // These are running totals: 1 and 2 mean that both the plain click and the touch tap
        // counted, 0 and 1 that only the tap did.
        int afterClick, afterTap; // "click" events of the wrapper
    };
    // In the last row DISABLE_FULLTOUCH outweighs FORCE_TOUCH, so the wrapper answers mouse clicks
    // just as on the desktop.
    const QList<Case> cases{
        {"desktop", QuarnButton::DEFAULT_FLAGS, false, 1, 2},
        {"forced touch", QuarnButton::FORCE_TOUCH | QuarnButton::DEFAULT_FLAGS, false, 0, 1},
        {"phone app", QuarnButton::DEFAULT_FLAGS, true, 0, 1},
        {"touch, full touch off", QuarnButton::FORCE_TOUCH | QuarnButton::DISABLE_FULLTOUCH, false, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TestPlatform platform;
        // The simulated device is set up before the wrapper is built, so that the wrapper finds it
        // in place from its constructor on.
        platform.platform().device().setPlayerType(QStringLiteral("Desktop"));
        platform.platform().device().setVersion(c.mobileDevice ? QStringLiteral("AND 33,0") : QStringLiteral("LNX 6,4"));
        Fixture f({});
        auto *button = new QuarnButton(f.clip, c.flags);
        Clicks clicks;
        button->addEventListener(QuarnButton::CLICK, clicks.listener());
        f.tap(false);
        EXPECT_EQ(clicks.count, c.afterClick);
        f.tap(true);
        EXPECT_EQ(clicks.count, c.afterTap);
        EXPECT_EQ(f.clip->useHandCursor(), !button->isTouch());
    }
}

TEST(QuarnButton, OnTouchDevicesAStillPictureStandsForTheGlow)
{
    Fixture f({});
    new QuarnButton(f.clip, QuarnButton::FORCE_TOUCH | QuarnButton::DEFAULT_FLAGS);
    f.stage.pointerDown({150, 150});
    EXPECT_TRUE(f.clip->filters().isEmpty());
    ASSERT_EQ(f.clip->numChildren(), 1);
    auto *phantom = qobject_cast<platform::Bitmap *>(f.clip->childAt(0));
    ASSERT_TRUE(phantom);
    // The picture reaches 15 pixels beyond the clip on each side: it starts at -15 and measures 15
    // + 100 + 15 = 130.
    EXPECT_EQ(phantom->x(), -15);
    EXPECT_EQ(phantom->image().size(), QSize(130, 130));
    // The glow shows around the button.
    EXPECT_GT(f.stage.snapshot().pixelColor(95, 150).red(), 60);
    // The picture is a child of the clip only while the button is pressed; one left behind would
    // keep the pressed look.
    f.stage.pointerUp({150, 150}, true);
    EXPECT_EQ(f.clip->numChildren(), 0);
}

TEST(QuarnButton, HelpersFindOrMakeTheWrapper)
{
    Fixture f(ALL);
    Clicks clicks;
    // The clip has no wrapper yet, so this call makes one as well as adding the handler.
    Int21g::QuarnButtonEnable(f.clip, clicks.listener());
    QuarnButton *made = QuarnButton::wrapperOf(f.clip);
    ASSERT_TRUE(made);
    f.tap(false);
    EXPECT_EQ(clicks.count, 1);
    Int21g::QuarnButtonEnable(made, clicks.listener()); // the same wrapper, one handler
    f.tap(false);
    EXPECT_EQ(clicks.count, 2);
    // The last argument hides the button: alpha drops to 0, although the four labels alone would
    // leave it at 1. The wrapper made above is found again and not replaced.
    Int21g::QuarnButtonDisable(f.clip, clicks.listener(), true);
    EXPECT_EQ(QuarnButton::wrapperOf(f.clip), made);
    EXPECT_FALSE(made->enabled());
    EXPECT_EQ(f.clip->alpha(), 0);
    // The total stays at 2, because the handler given to the disable call is gone and an empty
    // listener adds none.
    Int21g::QuarnButtonEnable(made, {});
    f.tap(false);
    EXPECT_EQ(clicks.count, 2);
}
