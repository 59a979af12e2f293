/*
 * Steps a spinner through its show values and compares which of its layers are visible after each
 * one.
 */
#include "app/FullScreenSpinner.h"

#include "Common.h"
#include "support/TestPlatform.h"

#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

#include <gtest/gtest.h>

TEST(FullScreenSpinner, ShowValuesPickTheLayers)
{
    testsupport::TestPlatform platform;
    platform::Stage stage(QSize(1080, 1920));
    stage.stopFrames();
    Common::init(&stage);
    auto *spinner = new FullScreenSpinner;
    stage.addChild(spinner);
    // One digit per layer state, in this order: dimming backdrop, clear backdrop, animation
    // visible, animation playing, error message. So "10110" is a dimmed screen with a running
    // animation and no message.
    auto layers = [spinner] {
        return QString::number(spinner->dimmingBackdrop()->isVisible()) +
               QString::number(spinner->clearBackdrop()->isVisible()) +
               QString::number(spinner->animation()->isVisible()) +
               QString::number(spinner->animation()->isPlaying()) +
               QString::number(spinner->errorMessage()->isVisible());
    };
    EXPECT_EQ(layers(), "00000");
    EXPECT_EQ(spinner->x(), 720);
    EXPECT_EQ(spinner->y(), 960);
    // The backdrops cover the whole canvas around the centre.
    EXPECT_EQ(spinner->dimmingBackdrop()->getBounds(spinner), QRectF(-720, -960, 1440, 1920));

    struct Row {
        int show;
        QString layers;
    };
    // The order is part of the test: going from the error back to 1 must hide the message and
    // restart the animation, and -1 must then stop it again.
    for (const Row &row : {Row{1, "10110"}, Row{7, "10110"}, Row{FullScreenSpinner::ERROR, "10001"},
                          Row{1, "10110"}, Row{-1, "01000"}, Row{0, "00000"}, Row{-2, "00000"}}) {
        spinner->setShow(row.show);
        EXPECT_EQ(layers(), row.layers) << row.show;
    }

    // A default value other than -1 is applied at once.
    FullScreenSpinner busy(1);
    EXPECT_TRUE(busy.dimmingBackdrop()->isVisible());
    // The stage is a local object, so the shared pointer to it is cleared first.
    Common::init(nullptr);
}
