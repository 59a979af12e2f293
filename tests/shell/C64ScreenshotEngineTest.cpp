#include "C64.h"
#include "clips/BasicWindowsManager.h"
#include "clips/Scrollbar.h"
#include "clips/WindowFps.h"
#include "clips/WindowMem.h"
#include "clips/WindowTrace.h"
#include "support/LoopHelpers.h"
#include "support/TestPlatform.h"

#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewFactory.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace platform;

namespace {
// Drags a window by its title bar, through the stage's pointer input.
void dragBy(Stage &stage, Window *w, QPointF by)
{
    const QPointF grip = w->getDragArea()->localToGlobal(QPointF(w->winWidth() / 3, 4));
    stage.pointerDown(grip);
    stage.pointerMove(grip + by / 2);
    stage.pointerMove(grip + by);
    stage.pointerUp(grip + by);
}
} // namespace

// The console's windows show above the page of a web view, and the
// screenshot has them; the picture is kept in the build folder to look at.
TEST(C64ScreenshotEngine, WindowsShowAboveThePageInTheScreenshot)
{
    testsupport::TestPlatform platform;
    Stage stage(QSize(1080, 1920));
    HeadlessHost host(&stage);
    C64::init(&stage);

    std::unique_ptr<WebView> page = WebViewFactory::create(WebViewKind::Native, QRect(0, 0, 1080, 1920));
    bool loaded = false;
    page->addEventListener(WebView::COMPLETE, &host, [&](Event &) { loaded = true; });
    page->loadString(QStringLiteral("<html><body style='margin:0;background:#2e8b57;color:#fff;font:60px sans-serif'>"
                                    "<p style='padding:40px'>The page under the console</p></body></html>"),
                     QStringLiteral("text/html"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return loaded; }, 30000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return host.screenshot().pixel(1000, 1800) == qRgb(0x2e, 0x8b, 0x57); },
                                       30000));

    WindowMem *mem = C64::mem();
    WindowFps *fps = C64::fps();
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines.append(QStringLiteral("Riga %1 di una traccia lunga").arg(i));
    C64::trace(lines.join(QLatin1Char('\n')));
    auto *trace = qobject_cast<WindowTrace *>(C64::wm()->getFirstWindowByType(BasicWindowsManager::WINDOW_TRACE));
    ASSERT_TRUE(mem && fps && trace);
    dragBy(stage, fps, QPointF(400, 0));
    dragBy(stage, trace, QPointF(60, 260));
    EXPECT_EQ(fps->x(), 420);
    EXPECT_EQ(trace->y(), 300);
    ASSERT_TRUE(trace->scroller() && trace->scroller()->scrollbar());
    EXPECT_TRUE(trace->scroller()->scrollbar()->getMc()->isVisible());
    // The frame-rate window has a figure once its first checkpoint passed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return fps->text() != WindowFps::LABEL; }, 10000));

    const QImage shot = host.screenshot();
    const QString file = QDir(QStringLiteral(BRENTOLA_BINARY_DIR)).filePath(QStringLiteral("console-over-page.png"));
    ASSERT_TRUE(shot.save(file));
    // The page where no window is, each window's background above it.
    EXPECT_EQ(shot.pixel(1000, 1800), qRgb(0x2e, 0x8b, 0x57));
    const QRgb background = 0xFF000000 | Window::BACKGROUND_COLOUR;
    for (Window *w : QList<Window *>{mem, fps, trace})
        EXPECT_EQ(shot.pixel(w->localToGlobal(QPointF(w->winWidth() - 3, w->winHeight() - 3)).toPoint()), background)
            << w->titolo().toStdString();
    C64::closeMem();
}
