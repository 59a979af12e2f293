#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewFactory.h"

#include "support/LoopHelpers.h"

#include <QApplication>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace platform;

// F5 and Ctrl+R load the page again: it runs from the start once more.
TEST(WebEngineView, ReloadKeysLoadThePageAgain)
{
    Stage stage(QSize(120, 90));
    HeadlessHost host(&stage);
    std::unique_ptr<WebView> view = WebViewFactory::create(WebViewKind::Native, QRect(0, 0, 120, 90));
    int completes = 0;
    view->addEventListener(WebView::COMPLETE, &host, [&](Event &) { ++completes; });
    view->loadString(QStringLiteral("<html><body>page</body></html>"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return completes == 1; }, 30000));

    auto *widget = host.nativeParent()->findChild<QWebEngineView *>();
    ASSERT_NE(widget, nullptr);
    // The keys act in the active window, as in a desktop session.
    QApplication::setActiveWindow(widget->window());
    QTest::keyClick(widget, Qt::Key_F5);
    EXPECT_TRUE(testsupport::waitUntil([&] { return completes == 2; }, 30000));
    QTest::keyClick(widget, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(testsupport::waitUntil([&] { return completes == 3; }, 30000));
}
