/*
 * Checks that constructing the main class starts the DataManager by a delayed call and not at
 * once.
 */
#include "BrentolaTessavo.h"
#include "app/data/DataManager.h"
#include "support/LoopHelpers.h"
#include "support/TestPlatform.h"

#include "platform/display/Stage.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

TEST(DataManagerStartTest, TheMainClassStartsTheDataManager300MsAfterItsConstructor)
{
    testsupport::TestPlatform platform;
    DataManager::reset();
    platform::Stage stage(QSize(1080, 1920));
    stage.stopFrames();
    QElapsedTimer clock;
    clock.start();
    new BrentolaTessavo(&stage);
    EXPECT_TRUE(DataManager::that().readyTokens().isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([] { return !DataManager::that().readyTokens().isEmpty(); }));
    // The clock starts before the constructor runs, so the delay can't measure shorter than it is.
    EXPECT_GE(clock.elapsed(), 300);
    // The folders step reports before the others.
    EXPECT_EQ(DataManager::that().readyTokens().first(), "folders");
    DataManager::reset();
}
