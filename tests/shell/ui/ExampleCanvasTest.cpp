#include "support/ExampleCanvas.h"

#include "AppContext.h"
#include "Common.h"
#include "ui/LoadingPanel.h"
#include "ui/ModalContainer.h"
#include "support/LoopHelpers.h"
#include "support/TestHttpServer.h"

#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"

#include <QDir>

#include <gtest/gtest.h>

using testsupport::ExampleCanvas;
using testsupport::HttpAnswer;

namespace {
QColor colour(quint32 rgb)
{
    return QColor::fromRgb(rgb);
}

// The backdrop's grey at its dim opacity over `under`.
QColor dimmed(quint32 under)
{
    const QColor u = colour(under);
    const auto mix = [](int below) { return qRound(below * (1 - ModalContainer::DIM_ALPHA) + 102 * ModalContainer::DIM_ALPHA); };
    return QColor(mix(u.red()), mix(u.green()), mix(u.blue()));
}

void expectNear(QColor actual, QColor expected, const char *where)
{
    EXPECT_NEAR(actual.red(), expected.red(), 2) << where;
    EXPECT_NEAR(actual.green(), expected.green(), 2) << where;
    EXPECT_NEAR(actual.blue(), expected.blue(), 2) << where;
}
} // namespace

// The frame end to end on the real surface: configuration from the server,
// start on a frame tick, dialog over the dimmed backdrop, loading on top.
TEST(ExampleCanvas, StartsFromItsServedConfigurationAndShowsItsDialog)
{
    testsupport::TestHttpServer server;
    server.answer("/xml/config.xml",
                  HttpAnswer::body("<config><keys><key name=\"example.Title\">Album pronto</key></keys></config>",
                                   200, "text/xml"));
    platform::Stage stage(QSize(720, 1280));
    Common::init(&stage);
    platform::HeadlessHost host(&stage);

    platform::LaunchInfo launch;
    launch.parameters = {{"ConfigUrl", server.url("/xml/config.xml")}};
    auto *canvas = new ExampleCanvas(launch);
    stage.addChild(canvas);
    ASSERT_TRUE(testsupport::waitUntil([&] { return canvas->started(); }));
    EXPECT_EQ(server.count("/xml/config.xml"), 1);
    EXPECT_EQ(canvas->Ctx().getConfigProperty("example.Title"), "Album pronto");

    const QImage shot = host.screenshot();
    const QString file = QDir(BRENTOLA_BINARY_DIR).filePath("example-canvas.png");
    EXPECT_TRUE(shot.save(file));
    expectNear(shot.pixelColor(20, 20), dimmed(ExampleCanvas::BACKGROUND), "backdrop");
    // The dialog is centred: 520 by 320 around the middle.
    expectNear(shot.pixelColor(360 - 250, 640), colour(ExampleCanvas::DIALOG), "dialog's left");
    expectNear(shot.pixelColor(360 + 250, 640), colour(ExampleCanvas::DIALOG), "dialog's right");
    expectNear(shot.pixelColor(360 - 270, 640), dimmed(ExampleCanvas::BACKGROUND), "beside the dialog");
    // The spinner's ring (radius 40 around its origin) is drawn over the
    // dialog.
    const QPointF ring = canvas->Loading()->Clip()->localToGlobal(QPointF(40, 0));
    expectNear(shot.pixelColor(ring.toPoint()), colour(ExampleCanvas::SPINNER), "spinner");
    EXPECT_TRUE(QRectF(100, 480, 520, 320).contains(ring));
    delete canvas;
}
