#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"

#include "support/LoopHelpers.h"

#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace platform;

TEST(HeadlessHost, WebViewOnTheNativeParentRendersIntoTheScreenshot)
{
    Stage stage(QSize(120, 90));
    HeadlessHost host(&stage);
    auto *view = new QWebEngineView(host.nativeParent());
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
