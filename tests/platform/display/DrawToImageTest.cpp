/*
 * Renders small display trees into a QImage and compares single pixels. The object that
 * drawToImage is called on contributes its content but not its own position, alpha or visibility,
 * while those of its descendants apply. Blended colours are compared within a tolerance of 2 to
 * allow for rounding.
 */
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace platform;

namespace {
// The parent takes the new square; the returned pointer lets the caller adjust it in the same
// statement.
Shape *square(DisplayContainer *parent, quint32 rgb, qreal x, qreal y, qreal size = 10)
{
    auto *s = new Shape;
    s->graphics().beginFill(rgb);
    s->graphics().drawRect(0, 0, size, size);
    s->setPosition(x, y);
    parent->addChild(s);
    return s;
}
} // namespace

TEST(DrawToImage, ChildrenKeepTheirPlaceScaleAlphaAndVisibility)
{
    DisplayContainer root;
    root.setPosition(500, 500); // the root's own place is not applied
    root.setAlpha(0.2);         // nor its alpha
    root.setVisible(false);     // nor its visibility
    square(&root, 0xFF0000, 0, 0);
    square(&root, 0x00FF00, 20, 0)->setScale(2);
    square(&root, 0x0000FF, 0, 20)->setAlpha(0.5);
    square(&root, 0xFFFFFF, 20, 20)->setVisible(false);
    auto *nested = new DisplayContainer;
    nested->setPosition(40, 0);
    nested->setAlpha(0.5);
    root.addChild(nested);
    square(nested, 0xFFFFFF, 0, 0)->setAlpha(0.5); // alphas multiply: 0.25

    const QImage image = root.drawToImage(QSize(60, 40), {}, Qt::black);
    ASSERT_EQ(image.size(), QSize(60, 40));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
    // Doubled from (20, 0), the square covers 20 to 40 across and 0 to 20 down; unscaled it would
    // end at (30, 10) and miss this point.
    EXPECT_EQ(image.pixel(38, 18), qRgb(0, 255, 0)); // inside the scaled square only
    EXPECT_EQ(image.pixel(12, 5), qRgb(0, 0, 0));
    EXPECT_NEAR(qBlue(image.pixel(5, 25)), 128, 2);
    EXPECT_EQ(image.pixel(15, 25), qRgb(0, 0, 0)); // hidden white square
    // 255 * 0.5 * 0.5 is about 64 over black.
    EXPECT_NEAR(qRed(image.pixel(45, 5)), 64, 2);
}

TEST(DrawToImage, TransformScalesAndShiftsTheWholeSubtreeOnTransparentGround)
{
    DisplayContainer root;
    root.graphics().beginFill(0x00FF00, 1);
    root.graphics().drawRect(0, 0, 4, 4);
    square(&root, 0xFF0000, 4, 4, 4);

    // QTransform applies the scale before the shift, so a coordinate p lands on 2p + 2: the green
    // square covers 2 to 10 and the red one 10 to 18. No ground colour is passed, so the rest
    // stays transparent.
    const QImage image = root.drawToImage(QSize(20, 20), QTransform::fromTranslate(2, 2).scale(2, 2));
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(14, 14), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(image.pixel(19, 19)), 0);
}

TEST(DrawToImage, StageSnapshotPaintsPicturesAndDrawingOnBlack)
{
    Stage stage(QSize(16, 8));
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(qRgb(10, 20, 30));
    auto *bitmap = new Bitmap(picture);
    bitmap->setPosition(8, 2);
    stage.addChild(bitmap);
    square(&stage, 0xFFFF00, 0, 0, 2);

    const QImage image = stage.snapshot();
    ASSERT_EQ(image.size(), QSize(16, 8));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 0));
    // The picture covers columns 8 to 11 and rows 2 to 5, so this pixel is inside it and (13, 3)
    // is just past its right side.
    EXPECT_EQ(image.pixel(9, 3), qRgb(10, 20, 30));
    EXPECT_EQ(image.pixel(13, 3), qRgb(0, 0, 0));
}
