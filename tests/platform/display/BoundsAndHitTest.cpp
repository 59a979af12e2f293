#include "platform/display/DisplayContainer.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Graphics, BoundsAndShapeHitsOfEachKindOfDrawing)
{
    struct Case {
        const char *name;
        std::function<void(Graphics &)> draw;
        QRectF bounds;
        QPointF inside;
        // Left null where the drawing fills its bounds and no such point exists; the loop then
        // skips the check. QPointF(0, 0) is null too, so the origin cannot serve as a probe.
        QPointF outsideButInBounds;
    };
    // The circle's (41, 41) is inside its bounds but about 12.7 from the centre (50, 50), beyond
    // the radius of 10. In both triangles (18, 18) lies past the slanted edge, where x + y = 20.
    const QList<Case> cases{
        {"rect", [](Graphics &g) { g.drawRect(10, 20, 30, 40); }, QRectF(10, 20, 30, 40), {11, 21}, {}},
        {"round rect", [](Graphics &g) { g.drawRoundRect(0, 0, 40, 40, 20); }, QRectF(0, 0, 40, 40), {20, 1},
         {1, 1}},
        {"circle", [](Graphics &g) { g.drawCircle(50, 50, 10); }, QRectF(40, 40, 20, 20), {50, 50}, {41, 41}},
        {"polygon", [](Graphics &g) { g.drawPolygon(QPolygonF{{0, 0}, {20, 0}, {0, 20}}); }, QRectF(0, 0, 20, 20),
         {2, 2}, {18, 18}},
        {"line path", [](Graphics &g) { g.moveTo(0, 0); g.lineTo(20, 0); g.lineTo(0, 20); },
         QRectF(0, 0, 20, 20), {2, 2}, {18, 18}},
    };
    for (const Case &c : cases) {
        Shape shape;
        shape.graphics().beginFill(0xFF0000, 0); // invisible fills still count
        c.draw(shape.graphics());
        EXPECT_EQ(shape.getBounds(nullptr), c.bounds) << c.name;
        EXPECT_TRUE(shape.hitsShape(c.inside)) << c.name;
        if (!c.outsideButInBounds.isNull()) {
            EXPECT_FALSE(shape.hitsShape(c.outsideButInBounds)) << c.name;
        }
    }
}

TEST(Graphics, LinesWidenBoundsAndHitWithoutFillAndClearEmpties)
{
    Shape shape;
    shape.graphics().lineStyle(4, 0x0000FF);
    shape.graphics().drawRect(10, 10, 20, 20);
    // Half of the line's width of 4 lies outside the rectangle: 10 - 2 = 8 for the corner and 20 +
    // 2 + 2 = 24 for the size.
    EXPECT_EQ(shape.getBounds(nullptr), QRectF(8, 8, 24, 24));
    EXPECT_TRUE(shape.hitsShape({11, 20}));  // on the line
    EXPECT_FALSE(shape.hitsShape({20, 20})); // unfilled middle
    shape.graphics().clear();
    EXPECT_TRUE(shape.getBounds(nullptr).isNull());
    EXPECT_FALSE(shape.hitsShape({11, 20}));
    shape.graphics().drawRect(0, 0, 5, 5); // no fill or line style after clear: nothing drawn
    EXPECT_TRUE(shape.graphics().isEmpty());
}

TEST(DisplayObject, BoundsInOtherSpacesWidthHeightAndHitTestPoint)
{
    DisplayContainer root;
    auto *box = new DisplayContainer;
    box->setPosition(100, 50);
    box->setScale(2);
    root.addChild(box);
    auto *a = new Shape;
    a->graphics().beginFill(0);
    a->graphics().drawRect(0, 0, 10, 10);
    box->addChild(a);
    auto *b = new Shape;
    b->graphics().beginFill(0);
    b->graphics().drawCircle(0, 0, 5);
    b->setPosition(30, 30);
    b->setVisible(false); // counts for bounds, not for shape hits
    box->addChild(b);

    // The square reaches from 0 to 10 and the hidden circle from 25 to 35, so their union is 35
    // each way. Seen from root it is doubled to 70 and starts at the box's position.
    EXPECT_EQ(box->getBounds(box), QRectF(0, 0, 35, 35));
    EXPECT_EQ(box->getBounds(&root), QRectF(100, 50, 70, 70));
    // b is only shifted by (30, 30) within box, so the square's origin lies at (-30, -30) in its
    // space, and box's scale cancels out.
    EXPECT_EQ(a->getBounds(b), QRectF(-30, -30, 10, 10));
    EXPECT_DOUBLE_EQ(box->width(), 70);
    EXPECT_DOUBLE_EQ(box->height(), 70);

    // In box's space this is ((150 - 100) / 2, (100 - 50) / 2) = (25, 25): within the 35 by 35
    // bounds but past the square.
    EXPECT_TRUE(box->hitTestPoint(150, 100));        // in the bounds, on nothing
    EXPECT_FALSE(box->hitTestPoint(150, 100, true)); // shape: nothing drawn there
    EXPECT_TRUE(box->hitTestPoint(110, 60, true));
    // Maps to (30, 30), the circle's centre, which would hit if the circle were visible.
    EXPECT_FALSE(box->hitTestPoint(160, 110, true)); // the hidden circle
    EXPECT_FALSE(box->hitTestPoint(99, 60));
}

TEST(BoundsAndHit, AMaskClipsDrawingBoundsAndHitsAndIsNotDrawnItself)
{
    Stage stage(QSize(60, 40));
    auto *content = new DisplayContainer;
    content->graphics().beginFill(0xFF0000);
    content->graphics().drawRect(0, 0, 60, 40);
    auto *mask = new DisplayContainer;
    mask->graphics().beginFill(0x00FF00);
    mask->graphics().drawRect(0, 0, 20, 10);
    mask->setPosition(5, 5);
    stage.addChild(content);
    stage.addChild(mask);
    content->setMask(mask);
    EXPECT_TRUE(mask->isMask());
    EXPECT_EQ(content->maskArea(), QRectF(5, 5, 20, 10));

    const QImage shot = stage.snapshot();
    EXPECT_EQ(shot.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(40, 30), qRgb(0, 0, 0));
    // Unmasked, the content would give 60 by 40; the bounds shrink to the mask's 20 by 10 at its
    // position.
    EXPECT_EQ(stage.getBounds(&stage), QRectF(5, 5, 20, 10));
    EXPECT_EQ(stage.pointerTarget(QPointF(10, 10)), content);
    // Where the mask cuts the content away, the pointer falls through to the stage itself.
    EXPECT_EQ(stage.pointerTarget(QPointF(40, 30)), &stage);

    content->setMask(nullptr);
    EXPECT_FALSE(mask->isMask());
    EXPECT_EQ(stage.snapshot().pixel(40, 30), qRgb(255, 0, 0));
}

TEST(BoundsAndHit, AddingToAndRemovingFromTheStageTellTheWholeSubtree)
{
    Stage stage(QSize(10, 10));
    auto *outer = new DisplayContainer;
    auto *inner = new DisplayContainer;
    outer->addChild(inner);
    QObject owner;
    QList<DisplayObject *> added;
    for (DisplayObject *o : QList<DisplayObject *>{outer, inner})
        o->addEventListener(DisplayObject::ADDED_TO_STAGE, &owner, [&added, o](Event &) { added.append(o); });
    stage.addChild(outer);
    EXPECT_EQ(added, (QList<DisplayObject *>{outer, inner}));
    QList<DisplayObject *> told;
    for (DisplayObject *o : QList<DisplayObject *>{outer, inner})
        o->addEventListener(DisplayObject::REMOVED_FROM_STAGE, &owner, [&told, o](Event &) { told.append(o); });
    // Moving within the stage is neither removal nor addition.
    added.clear();
    stage.addChild(outer);
    EXPECT_TRUE(told.isEmpty());
    EXPECT_TRUE(added.isEmpty());
    std::unique_ptr<DisplayObject> removed(stage.removeChild(outer));
    EXPECT_EQ(told, (QList<DisplayObject *>{outer, inner}));
    // Off the stage, removing is not leaving it.
    told.clear();
    std::unique_ptr<DisplayObject> innerRemoved(outer->removeChild(inner));
    EXPECT_TRUE(told.isEmpty());
    outer->addChild(innerRemoved.release());
    EXPECT_TRUE(added.isEmpty());
}
