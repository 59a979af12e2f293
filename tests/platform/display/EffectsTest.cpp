// Glow filters and pictures cached for static layers.

#include "platform/display/DisplayContainer.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace platform;

namespace {
DisplayContainer *square(qreal x, qreal y, qreal size, quint32 rgb)
{
    auto *c = new DisplayContainer;
    c->graphics().beginFill(rgb);
    c->graphics().drawRect(0, 0, size, size);
    c->setPosition(x, y);
    return c;
}

// Counts how often it is painted; draws nothing.
class PaintCounter : public DisplayObject {
public:
    int paints = 0;
    void paint(QPainter &) override { ++paints; }
};
} // namespace

TEST(GlowFilter, GlowsAroundTheDrawingAndFadesOutWithinItsReach)
{
    const GlowFilter glow(0xFFFFFF, 1, 20, 20, 2);
    EXPECT_EQ(glow.extent(QRectF(0, 0, 40, 40)), QRectF(-10, -10, 60, 60));

    Stage stage(QSize(100, 100));
    stage.stopFrames();
    DisplayContainer *box = square(30, 30, 40, 0x0000FF);
    stage.addChild(box);
    EXPECT_EQ(stage.snapshot().pixelColor(26, 50), QColor(Qt::black));
    box->setFilters({glow});
    const QImage shot = stage.snapshot();
    EXPECT_EQ(shot.pixelColor(50, 50), QColor(0, 0, 255)); // the drawing stays on top
    const QColor near = shot.pixelColor(27, 50), far = shot.pixelColor(10, 50);
    EXPECT_GT(near.red(), 100);
    EXPECT_EQ(near.red(), near.blue()); // white glow over black
    EXPECT_EQ(far, QColor(Qt::black));
    // Bounds ignore the filter.
    EXPECT_EQ(box->width(), 40);
}

TEST(CacheAsBitmap, DrawsOnceUntilSomethingInsideChanges)
{
    Stage stage(QSize(100, 100));
    stage.stopFrames();
    stage.setScale(2);
    DisplayContainer *layer = square(0, 0, 20, 0xFF0000);
    auto *inner = new Shape;
    inner->graphics().beginFill(0x00FF00);
    inner->graphics().drawRect(0, 0, 5, 5);
    layer->addChild(inner);
    auto *counter = new PaintCounter;
    layer->addChild(counter);
    layer->setCacheAsBitmap(true);
    stage.addChild(layer);

    EXPECT_EQ(stage.snapshot().pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(stage.snapshot().pixelColor(30, 30), QColor(Qt::red));
    EXPECT_EQ(counter->paints, 1);
    // Moving the cached layer moves its picture; a change inside redraws it.
    layer->setPosition(10, 0);
    EXPECT_EQ(stage.snapshot().pixelColor(25, 5), QColor(Qt::green));
    EXPECT_EQ(counter->paints, 1);
    inner->graphics().clear();
    inner->graphics().beginFill(0x0000FF);
    inner->graphics().drawRect(0, 0, 5, 5);
    EXPECT_EQ(stage.snapshot().pixelColor(25, 5), QColor(Qt::blue));
    EXPECT_EQ(counter->paints, 2);
    // A new scale redraws at the new resolution: edges stay sharp.
    stage.setScale(3);
    const QImage sharp = stage.snapshot();
    EXPECT_EQ(sharp.pixelColor(30 + 59, 30), QColor(Qt::red));
    EXPECT_EQ(sharp.pixelColor(30 + 60, 30), QColor(Qt::black));
}

TEST(CacheAsBitmap, IsDrawnAtTheDevicesOwnPixelRatio)
{
    // A window of pixel ratio 2 paints the stage through a scale of 1/2 on
    // a device that scales by 2, as the desktop window does.
    Stage stage(QSize(100, 100));
    stage.stopFrames();
    stage.setScale(2);
    auto *layer = new DisplayContainer;
    layer->graphics().beginFill(0x00FF00);
    layer->graphics().drawRect(10, 0, 0.5, 20);
    layer->setCacheAsBitmap(true);
    stage.addChild(layer);
    QImage device(200, 200, QImage::Format_ARGB32_Premultiplied);
    device.setDevicePixelRatio(2);
    QPainter painter(&device);
    painter.scale(0.5, 0.5);
    stage.render(painter);
    painter.end();
    EXPECT_EQ(device.pixelColor(20, 5), QColor(Qt::green));
    EXPECT_EQ(device.pixelColor(21, 5), QColor(Qt::black));
}

TEST(ColourOffset, AddsToTheDrawnColoursHeldWithinTheirRangeAndLeavesTransparencyAlone)
{
    Stage stage(QSize(40, 20));
    DisplayContainer *box = square(0, 0, 20, 0x804020);
    stage.addChild(box);
    box->setColourOffset(0x10, 0xF0, -0x40);
    const QImage shot = stage.snapshot();
    EXPECT_EQ(shot.pixel(10, 10), qRgb(0x90, 0xFF, 0x00));
    // Where the box draws nothing the black ground stays.
    EXPECT_EQ(shot.pixel(30, 10), qRgb(0, 0, 0));
    box->setColourOffset(0, 0, 0);
    EXPECT_EQ(stage.snapshot().pixel(10, 10), qRgb(0x80, 0x40, 0x20));
}
