/*
 * Checks how a clip behaves after being turned into a button and after being turned back. A
 * three-frame clip is set up in a state unlike the expected one, then sent press, release and
 * roll-out events, and its frame label is noted after each. Whether the label follows depends on a
 * global mobile switch, which the tests set through a scoped helper before making the button.
 */
#include "clips/ButtonMaker.h"

#include "platform/display/MovieClip.h"
#include "platform/events/MouseEvent.h"

#include <gtest/gtest.h>

using platform::MouseEvent;
using platform::MovieClip;

namespace {
// A playing clip with the frames "_up", "_down", "x", left on the last.
struct Clip {
    Clip()
    {
        for (const char *label : {"_up", "_down", "x"})
            clip.addFrame(QString::fromLatin1(label));
        // Frame numbers start at 1, so this is "x". Starting there and playing means that frame 1
        // and a stopped clip can only come from makeButton().
        clip.gotoAndPlay(3);
    }
    // The label shown after each event in turn.
    QStringList after(const QStringList &types)
    {
        QStringList shown;
        for (const QString &type : types) {
            MouseEvent e(type, true, {}, {}, false);
            clip.dispatchEvent(e);
            shown << clip.currentLabel();
        }
        return shown;
    }
    MovieClip clip;
};

struct Phone {
    explicit Phone(bool on) { ButtonMaker::setMobile(on); }
    // The switch is static and outlives the clip, so it goes back to off after each row and test.
    ~Phone() { ButtonMaker::setMobile(false); }
};

const QStringList PRESS_RELEASE_LEAVE{MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::MOUSE_DOWN,
                                      MouseEvent::ROLL_OUT};
} // namespace

TEST(ButtonMaker, TheLookFollowsThePointerOnlyOnAPhoneUnlessForced)
{
    struct Row {
        const char *what;
        bool phone, force, hand;
        QStringList shown;
    };
    const QStringList still{"_up", "_up", "_up", "_up"};
    const QList<Row> rows{
        {"desktop", false, false, true, still},
        {"phone", true, false, false, {"_down", "_up", "_down", "_up"}},
        {"phone, forced", true, true, false, still},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Phone phone(row.phone);
        Clip c;
        ButtonMaker::makeButton(&c.clip, row.force);
        EXPECT_EQ(c.clip.currentFrame(), 1);
        EXPECT_FALSE(c.clip.isPlaying());
        EXPECT_EQ(c.clip.buttonMode(), row.hand);
        EXPECT_FALSE(c.clip.mouseChildren());
        EXPECT_EQ(c.after(PRESS_RELEASE_LEAVE), row.shown);
    }
}

TEST(ButtonMaker, UndoingLeavesNoLookBehind)
{
    Phone phone(true);
    Clip c;
    ButtonMaker::makeButton(&c.clip);
    EXPECT_EQ(c.after({MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP}), (QStringList{"_down", "_up"}));
    ButtonMaker::unmakeButton(&c.clip);
    EXPECT_FALSE(c.clip.buttonMode());
    EXPECT_TRUE(c.clip.mouseChildren());
    // A press listener still attached would show "_down" here.
    EXPECT_EQ(c.after({MouseEvent::MOUSE_DOWN}), QStringList{"_up"});
}
