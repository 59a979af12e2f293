/*
 * Paints a stage and the native widgets placed over it into an image file, with no shown window to
 * look at. Writing is asynchronous: writeScreenshot() hands back a writer at once, and its written
 * signal later brings the success flag. The tests therefore connect first, spin the event loop
 * until the flag arrives, and read the file after that.
 */
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/ScreenshotWriter.h"

#include "support/LoopHelpers.h"

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;

TEST(HeadlessHost, ScreenshotFileHasTheStagePaintingWithNativeWidgetsOverIt)
{
    Stage stage(QSize(64, 48));
    stage.setFrameRate(100);
    HeadlessHost host(&stage);
    EXPECT_EQ(Host::current(), &host);
    EXPECT_EQ(host.nativeParent()->size(), QSize(64, 48));

    auto *shape = new Shape;
    shape->graphics().beginFill(0x0000FF);
    shape->graphics().drawRect(0, 0, 32, 48);
    stage.addChild(shape);

    auto *native = new QWidget(host.nativeParent());
    native->setGeometry(host.nativeRect(QRectF(40, 8, 16, 16)));
    // A plain child widget does not fill its own background, so without this the red palette would
    // never reach the image.
    native->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::red);
    native->setPalette(palette);
    native->show();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shot.png"));
    bool done = false, ok = false;
    ScreenshotWriter *writer = host.writeScreenshot(file, 20);
    QObject::connect(writer, &ScreenshotWriter::written, [&](const QString &, bool written) {
        done = true;
        ok = written;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    ASSERT_TRUE(ok);

    const QImage image(file);
    ASSERT_EQ(image.size(), QSize(64, 48));
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 255));      // the stage's drawing
    // x 36 lies between the shape, which ends at 32, and the widget, which begins at 40.
    EXPECT_EQ(image.pixel(36, 30), qRgb(0, 0, 0));      // the stage's ground
    EXPECT_EQ(image.pixel(48, 16), qRgb(255, 0, 0));    // the native widget
    EXPECT_EQ(image.pixel(38, 6), qRgb(0, 0, 0));       // just outside it
}

TEST(HeadlessHost, ScreenshotToAnUnwritablePlaceReportsFailure)
{
    Stage stage(QSize(8, 8));
    stage.setFrameRate(100);
    HeadlessHost host(&stage);
    QTemporaryDir dir;
    // ok starts as true, so that the failure has to come from the signal and not from the initial
    // value.
    bool done = false, ok = true;
    // The folder "missing" is not created in the temporary directory, so the file has nowhere to
    // go.
    ScreenshotWriter *writer = host.writeScreenshot(dir.filePath(QStringLiteral("missing/shot.png")));
    QObject::connect(writer, &ScreenshotWriter::written, [&](const QString &, bool written) {
        done = true;
        ok = written;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_FALSE(ok);
}

TEST(HeadlessHost, NativeParentFollowsTheStageSize)
{
    Stage stage(QSize(8, 8));
    HeadlessHost host(&stage);
    stage.setFullScreenSize(QSize(30, 20));
    EXPECT_EQ(host.nativeParent()->size(), QSize(30, 20));
}
