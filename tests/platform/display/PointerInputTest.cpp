/*
 * Pointer presses, moves and releases are fed straight into a Stage, and the tests check which
 * display object becomes the target and which mouse events follow. Scenes are small trees of
 * filled rectangles, where a child added later lies above its earlier siblings. A recorder turns
 * each event into a short string, so order, listener and local position are compared in one list.
 * Other tests call pointerTarget, which answers the hit question without a press.
 */
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/events/MouseEvent.h"
#include "platform/events/TouchEvent.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {
// The rectangle is drawn in the new container's own space and the container itself stays at 0,0.
// So a box drawn at 150,150 reports local position 160,160 for a pointer at 160,160, not 10,10;
// only setPosition shifts the local space. The drawing is what makes the container itself
// hittable, and a later call with the same parent puts its box on top.
DisplayContainer *box(DisplayContainer *parent, const QString &name, QRectF r)
{
    auto *c = new DisplayContainer;
    c->setName(name);
    c->graphics().beginFill(0xFFFFFF);
    c->graphics().drawRect(r.x(), r.y(), r.width(), r.height());
    parent->addChild(c);
    return c;
}

// Records "type@currentTarget:localX,localY" for the listened objects.
struct Recorder : QObject {
    QStringList log;
    // The name in the log is that of the object the listener was added to, read when the event
    // arrives, so it shows who heard the event and not who was hit. The recorder is the listeners'
    // owner.
    void listen(DisplayObject *o, const QStringList &types)
    {
        for (const QString &type : types) {
            o->addEventListener(type, this, [this, o](Event &e) {
                // The cast is unchecked, so the types passed in must be ones dispatched with an
                // event that is a MouseEvent or derives from it.
                auto &m = static_cast<MouseEvent &>(e);
                log.append(QStringLiteral("%1@%2:%3,%4").arg(e.type(), o->name()).arg(m.localX()).arg(m.localY()));
            });
        }
    }
};
} // namespace

TEST(StagePointer, TopmostTargetGetsTheEventsWhichBubbleThroughParents)
{
    Stage stage(QSize(200, 200));
    stage.setName("stage");
    DisplayContainer *panel = box(&stage, "panel", QRectF(0, 0, 100, 100));
    DisplayContainer *button = box(panel, "button", QRectF(0, 0, 20, 20));
    // Moves the button's own space, so the stage point 15,16 becomes 5,6 there. The panel is
    // unmoved and would give 15,16, which is how the log tells target coordinates from listener
    // coordinates.
    button->setPosition(10, 10);
    Recorder r;
    for (DisplayObject *o : QList<DisplayObject *>{&stage, panel, button})
        r.listen(o, {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK});

    stage.pointerDown({15, 16});
    stage.pointerUp({15, 16});
    // Local positions are in the target's space, whoever listens.
    EXPECT_EQ(r.log, (QStringList{"mouseDown@button:5,6", "mouseDown@panel:5,6", "mouseDown@stage:5,6",
                                  "mouseUp@button:5,6", "mouseUp@panel:5,6", "mouseUp@stage:5,6",
                                  "click@button:5,6", "click@panel:5,6", "click@stage:5,6"}));

    // Over nothing the stage itself is the target.
    r.log.clear();
    // Outside the panel's 100 by 100 drawing, so no child is hit.
    stage.pointerDown({150, 150});
    EXPECT_EQ(r.log, QStringList{"mouseDown@stage:150,150"});
}

TEST(StagePointer, ClickNeedsPressAndReleaseOnTheSameObject)
{
    Stage stage(QSize(200, 200));
    DisplayContainer *a = box(&stage, "a", QRectF(0, 0, 50, 50));
    DisplayContainer *b = box(&stage, "b", QRectF(60, 0, 50, 50));
    Recorder r;
    r.listen(a, {MouseEvent::CLICK});
    r.listen(b, {MouseEvent::CLICK, MouseEvent::MOUSE_UP});
    // The press lands in a, which spans x 0 to 50, and the release in b, which spans 60 to 110. b
    // still gets its mouseUp, but neither box gets a click.
    stage.pointerDown({10, 10});
    stage.pointerUp({70, 10});
    EXPECT_EQ(r.log, QStringList{"mouseUp@b:70,10"});
}

TEST(StagePointer, MouseFlagsDecideTheTarget)
{
    struct Case {
        const char *name;
        bool panelMouseEnabled;
        bool panelMouseChildren;
        bool buttonMouseEnabled;
        QString expected; // target of a press on the button
    };
    // Each row presses the same point, which lies over the button's art, the panel's drawing and
    // the box below. With only the button off, the hit falls to the panel's own drawing. With only
    // the panel off, the button can still be hit, because mouseEnabled on a parent does not cover
    // its children.
    const QList<Case> cases{
        {"all on", true, true, true, "button"},
        {"children off: the panel takes it", true, false, true, "panel"},
        {"button off: the panel's drawing under it", true, true, false, "panel"},
        {"panel off, children on: the button still", false, true, true, "button"},
        {"panel off, children off: through to below", false, false, true, "below"},
        {"both off: through to below", false, true, false, "below"},
    };
    for (const Case &c : cases) {
        Stage stage(QSize(200, 200));
        stage.setName("stage");
        box(&stage, "below", QRectF(0, 0, 200, 200));
        DisplayContainer *panel = box(&stage, "panel", QRectF(0, 0, 100, 100));
        // The button has no drawing of its own, so it can be hit only through this child. The
        // expected target is nevertheless the button, since a hit on a Shape counts for the
        // container holding it.
        auto *art = new Shape; // a plain drawing inside the button
        art->graphics().beginFill(0);
        art->graphics().drawRect(0, 0, 20, 20);
        DisplayContainer *button = new DisplayContainer;
        button->setName("button");
        button->addChild(art);
        panel->addChild(button);
        panel->setMouseEnabled(c.panelMouseEnabled);
        panel->setMouseChildren(c.panelMouseChildren);
        button->setMouseEnabled(c.buttonMouseEnabled);
        // The box named "below" fills the whole stage, so a press that falls through the panel
        // still ends at a named object.
        EXPECT_EQ(stage.pointerTarget({5, 5})->name(), c.expected) << c.name;
    }
}

TEST(StagePointer, HiddenObjectsTakeNoInputButTransparentFillsDo)
{
    Stage stage(QSize(100, 100));
    DisplayContainer *under = box(&stage, "under", QRectF(0, 0, 100, 100));
    DisplayContainer *hidden = box(&stage, "hidden", QRectF(0, 0, 100, 100));
    hidden->setVisible(false);
    EXPECT_EQ(stage.pointerTarget({5, 5}), under);

    auto *blocker = new DisplayContainer;
    // The second argument is an alpha of 0: the fill can't be seen but still catches the pointer.
    blocker->graphics().beginFill(0, 0);
    blocker->graphics().drawRect(0, 0, 100, 100);
    stage.addChild(blocker);
    EXPECT_EQ(stage.pointerTarget({5, 5}), blocker);

    // The field has no text and no drawing here, so it is hit by its box alone: 45,45 is 5,5
    // inside a 50 by 20 field placed at 40,40.
    auto *field = new TextField;
    field->setFieldSize(50, 20);
    field->setPosition(40, 40);
    stage.addChild(field);
    EXPECT_EQ(stage.pointerTarget({45, 45}), field);
}

TEST(StagePointer, RollOverAndOutFollowThePointerAndTheHandCursorFollowsButtonMode)
{
    Stage stage(QSize(200, 200));
    DisplayContainer *panel = box(&stage, "panel", QRectF(0, 0, 100, 100));
    DisplayContainer *button = box(panel, "button", QRectF(0, 0, 20, 20));
    button->setButtonMode(true);
    DisplayContainer *other = box(&stage, "other", QRectF(150, 150, 20, 20));
    Recorder r;
    for (DisplayObject *o : QList<DisplayObject *>{panel, button, other})
        r.listen(o, {MouseEvent::ROLL_OVER, MouseEvent::ROLL_OUT});
    QList<bool> cursor;
    QObject::connect(&stage, &Stage::handCursorChanged, [&](bool hand) { cursor.append(hand); });

    // Entering the button also enters its parent, and the parent hears it first. The move to 50,50
    // leaves only the button, as the panel's drawing is still under the pointer. At 160,160 the
    // old target's rollOut comes before the new one's rollOver.
    stage.pointerMove({5, 5});
    stage.pointerMove({6, 6}); // same target: nothing new
    stage.pointerMove({50, 50});
    stage.pointerMove({160, 160});
    // No point is passed in, so the last rollOut carries the position of the previous move.
    stage.pointerLeave();
    EXPECT_EQ(r.log, (QStringList{"rollOver@panel:5,5", "rollOver@button:5,5", "rollOut@button:50,50",
                                  "rollOut@panel:160,160", "rollOver@other:160,160", "rollOut@other:160,160"}));
    // One signal for each change, not for each move: on when the button is entered, off when it is
    // left, and nothing for the plain boxes.
    EXPECT_EQ(cursor, (QList<bool>{true, false}));

    // Button mode is still on, so this shows that the hand needs both settings.
    button->setUseHandCursor(false);
    stage.pointerMove({5, 5});
    EXPECT_FALSE(stage.showsHandCursor());
}

TEST(StagePointer, ATargetDeletedByAListenerGetsNothingMore)
{
    // No move precedes the press, so pointerDown itself has to send the rollOver first. In the
    // first round the button is therefore gone before its mouseDown, in the second before the
    // release.
    for (const QString &deletingEvent : {MouseEvent::ROLL_OVER, MouseEvent::MOUSE_DOWN}) {
        Stage stage(QSize(100, 100));
        DisplayContainer *button = box(&stage, "button", QRectF(0, 0, 50, 50));
        QStringList seen;
        QObject owner;
        // The type is copied into the lambda because the listeners run after this loop and its
        // temporary list have ended.
        for (const QString &type : {MouseEvent::ROLL_OVER, MouseEvent::MOUSE_DOWN, MouseEvent::CLICK})
            button->addEventListener(type, &owner, [&, type](Event &) { seen.append(type); });
        // Added after the recording listeners of equal priority, so the deleting event is logged
        // before the button goes.
        button->addEventListener(deletingEvent, &owner, [&](Event &) { delete button; });
        stage.pointerDown({5, 5});
        stage.pointerUp({5, 5});
        EXPECT_EQ(seen.last(), deletingEvent);
        EXPECT_FALSE(seen.contains(MouseEvent::CLICK));
        // Deleting a child also takes it out of its parent's list.
        EXPECT_EQ(stage.numChildren(), 0);
    }
}

TEST(StagePointer, ATouchReleaseAddsATapAfterTheClick)
{
    Stage stage(QSize(100, 100));
    DisplayContainer *button = box(&stage, "button", QRectF(0, 0, 50, 50));
    Recorder r;
    r.listen(button, {MouseEvent::CLICK, TouchEvent::TOUCH_TAP});
    stage.pointerDown({10, 10});
    stage.pointerUp({10, 10});
    stage.pointerDown({10, 10});
    // The flag marks the release as a touch. It adds a tap behind the usual click, while the mouse
    // release before it gave a click alone.
    stage.pointerUp({10, 10}, true);
    // A touch lifted elsewhere is no tap.
    stage.pointerDown({10, 10});
    stage.pointerUp({80, 80}, true);
    EXPECT_EQ(r.log, (QStringList{"click@button:10,10", "click@button:10,10", "touchTap@button:10,10"}));
}
