/*
 * Adds errors to an overlay on a stage and checks its place, its text, and that the back key or a
 * click closes it without reaching the app.
 */
#include "app/panels/fullViewPanel/ErrorOverlay.h"

#include "platform/display/DisplayContainer.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"

#include <gtest/gtest.h>

TEST(ErrorOverlay, ShowsAboveTheNativesAndTheBackKeyOrAClickOnlyClosesIt)
{
    platform::Stage stage(QSize(1080, 1920));
    stage.stopFrames();
    auto *above = new platform::DisplayContainer;
    stage.addChild(above);
    stage.setAboveNatives(above);
    // The app's own back-key listener, which ends the app.
    int backKeys = 0;
    QObject app;
    // Registered before the overlay exists, and still it must not see the first back key: the
    // overlay has to get the key ahead of older listeners.
    stage.addEventListener(platform::KeyboardEvent::KEY_DOWN, &app, [&](platform::Event &e) {
        if (static_cast<platform::KeyboardEvent &>(e).keyCode() == platform::Stage::BACK_KEY)
            ++backKeys;
    });

    ErrorOverlay overlay;
    overlay.add(&stage, "Uncaught TypeError: x is not a function", "js/app.js:6:13", "TypeError: x\n    at f (js/app.js:6:13)");
    // Added while the overlay is open: both errors must then stand in the same text.
    overlay.add(&stage, "The script js/gone.js failed to load", "js/gone.js", "");
    ASSERT_TRUE(overlay.shown());
    EXPECT_EQ(overlay.displayParent(), above);
    // The stack's own first line, "TypeError: x", is left out, since the message already says it;
    // only the frames follow the place.
    EXPECT_TRUE(overlay.text().contains("Uncaught TypeError: x is not a function\n    at js/app.js:6:13\n    at f (js/app.js:6:13)"))
        << overlay.text().toStdString();
    EXPECT_TRUE(overlay.text().contains("The script js/gone.js failed to load\n    at js/gone.js"));
    // A click anywhere lands on the overlay.
    const platform::DisplayObject *target = stage.pointerTarget(QPointF(540, 1800));
    // The hit may be the overlay itself or a direct child of it.
    EXPECT_TRUE(target == &overlay || target->displayParent() == &overlay) << target->name().toStdString();

    EXPECT_FALSE(stage.keyDown(platform::Stage::BACK_KEY));
    EXPECT_FALSE(overlay.shown());
    EXPECT_EQ(backKeys, 0);
    // Closed, the back key is the app's again.
    stage.keyDown(platform::Stage::BACK_KEY);
    EXPECT_EQ(backKeys, 1);

    // A closed overlay opens again on the next error.
    overlay.add(&stage, "again", "", "");
    stage.pointerDown(QPointF(540, 1800));
    stage.pointerUp(QPointF(540, 1800));
    EXPECT_FALSE(overlay.shown());
}
