/*
 * A HeadlessHost shows a Stage without a window on screen, and these tests load real web pages
 * into it and read pixels from its screenshots. Loading, painting, resizing and script results all
 * arrive later, so the checks poll through waitUntil with long timeouts. Coordinates are stage
 * pixels, whatever scale the native parent uses.
 */
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewFactory.h"

#include "support/LoopHelpers.h"
#include "support/TestPlatform.h"

#include <QWebEngineView>

#include <optional>

#include <gtest/gtest.h>

using namespace platform;

TEST(HeadlessHost, WebViewOnTheNativeParentRendersIntoTheScreenshot)
{
    Stage stage(QSize(120, 90));
    HeadlessHost host(&stage);
    auto *view = new QWebEngineView(host.nativeParent());
    // nativeRect converts from stage pixels to the units of the native parent, which differ when a
    // scale factor is set.
    view->setGeometry(host.nativeRect(QRectF(20, 10, 80, 60)));
    bool loaded = false;
    QObject::connect(view, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    view->setHtml(QStringLiteral("<html><body style='margin:0;background:#ff0000'></body></html>"));
    view->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return loaded; }, 30000));
    // The engine paints a moment after loading.
    EXPECT_TRUE(testsupport::waitUntil([&] { return host.screenshot().pixel(60, 40) == qRgb(255, 0, 0); }, 30000));
    const QImage shot = host.screenshot();
    EXPECT_EQ(shot.size(), QSize(120, 90));
    EXPECT_EQ(shot.pixel(10, 5), qRgb(0, 0, 0));
}

// Also run with QT_SCALE_FACTOR=2 (see tests/CMakeLists.txt): the view port
// is in stage pixels whatever the pixel ratio of the native parent.
TEST(HeadlessHost, WebViewShowsAtItsStageRectangle)
{
    Stage stage(QSize(120, 90));
    HeadlessHost host(&stage);
    const QRect rect(20, 10, 80, 60);
    std::unique_ptr<WebView> view = WebViewFactory::create(WebViewKind::Builtin, rect);
    EXPECT_EQ(view->viewPort(), rect);
    bool loaded = false;
    view->addEventListener(WebView::COMPLETE, &host, [&](Event &) { loaded = true; });
    view->loadString(QStringLiteral("<html><body style='margin:0;background:#ff0000'></body></html>"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return loaded; }, 30000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return host.screenshot().pixel(60, 40) == qRgb(255, 0, 0); }, 30000));
    const QImage shot = host.screenshot();
    // The view covers x 20 to 99 and y 10 to 69. The two red points lie two or three pixels inside
    // opposite corners and the two black ones just outside, so a wrong offset or scale shows up.
    EXPECT_EQ(shot.pixel(22, 12), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(97, 67), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(18, 8), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(102, 72), qRgb(0, 0, 0));

    view->setViewPort(QRect(0, 0, 40, 30));
    EXPECT_EQ(view->viewPort(), QRect(0, 0, 40, 30));
    // The old centre now lies outside the 40 by 30 view port, but only turns black after a
    // repaint, hence the wait.
    EXPECT_TRUE(testsupport::waitUntil([&] { return host.screenshot().pixel(60, 40) == qRgb(0, 0, 0); }, 30000));
    EXPECT_EQ(host.screenshot().pixel(35, 25), qRgb(255, 0, 0));
}

// With QT_SCALE_FACTOR=2 as well: the page's CSS width is the view port's
// width in stage (device) pixels divided by the device's pixel ratio.
TEST(HeadlessHost, WebViewLaysThePageOutAtTheDevicePixelRatio)
{
    testsupport::TestPlatform platform;
    // Set before the view is created, so that the first page is already laid out at this ratio.
    platform.platform().device().setPixelRatio(2.5);
    Stage stage(QSize(1000, 400));
    HeadlessHost host(&stage);
    std::unique_ptr<WebView> view = WebViewFactory::create(WebViewKind::Builtin, QRect(0, 0, 1000, 400));
    // A count and not a flag, so the second page's load can be told from the first.
    int loads = 0;
    view->addEventListener(WebView::COMPLETE, &host, [&](Event &) { ++loads; });
    const auto cssWidth = [&] {
        std::optional<double> width;
        view->evaluateJavaScript(QStringLiteral("window.innerWidth"),
                                 [&](const QJsonValue &result) { width = result.toDouble(); });
        EXPECT_TRUE(testsupport::waitUntil([&] { return width.has_value(); }, 30000));
        // A script that never answers gives -1, which matches none of the expected widths.
        return width.value_or(-1);
    };
    view->loadString(QStringLiteral("<html><body>one</body></html>"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return loads == 1; }, 30000));
    // 1000 stage pixels divided by 2.5.
    EXPECT_EQ(cssWidth(), 400);

    // Kept when the view port changes and when another page loads.
    view->setViewPort(QRect(0, 0, 500, 400));
    // Each try runs the script again, because the page takes on the new width of 500 / 2.5 = 200
    // some time after the view port is set.
    EXPECT_TRUE(testsupport::waitUntil([&] { return cssWidth() == 200; }, 30000));
    view->loadString(QStringLiteral("<html><body>two</body></html>"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return loads == 2; }, 30000));
    EXPECT_EQ(cssWidth(), 200);
}
