/*
 * Checks how FullViewPanel reacts to crashes of the page's process, using a fake web view that
 * records the loaded addresses. The first crash loads the start page again; the second, moments
 * later, loads nothing and brings up the spinner's error state through the callback given to the
 * panel.
 */
#include "app/panels/fullViewPanel/FullViewPanel.h"

#include "app/FullScreenSpinner.h"

#include "Common.h"

#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

#include "support/FakeWebView.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

TEST(FullViewPanel, ACrashedPageIsLoadedAgainOnceAndASecondCrashWithinAMinuteShowsTheErrorState)
{
    testsupport::TestPlatform platform;
    platform::Stage stage(QSize(1080, 1920));
    stage.stopFrames();
    Common::init(&stage);
    testsupport::FakeWebViewBackend views;
    FullScreenSpinner spinner;
    auto *panel = new FullViewPanel({{}, [&](int value) { spinner.setShow(value); }});
    stage.addChild(panel);
    panel->init(QJsonValue());
    testsupport::FakeWebView *view = views.last();
    ASSERT_NE(view, nullptr);
    const QStringList once{FullViewPanel::startUrl()};

    view->fireRenderProcessTerminated();
    // once + once is the start address twice: the initial load and one reload.
    EXPECT_EQ(view->loadedUrls, once + once);
    EXPECT_FALSE(spinner.errorMessage()->isVisible());

    view->fireRenderProcessTerminated("killed", 9);
    EXPECT_EQ(view->loadedUrls, once + once);
    EXPECT_TRUE(spinner.errorMessage()->isVisible());
    EXPECT_TRUE(spinner.dimmingBackdrop()->isVisible());

    panel->dispose();
    delete panel;
    Common::init(nullptr);
}
