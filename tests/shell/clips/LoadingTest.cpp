/*
 * Feeds pairs of loaded and total bytes to a Loading object and checks the whole percentage it
 * reports, at most 100.
 */
#include "clips/Loading.h"

#include <gtest/gtest.h>

TEST(LoadingTest, PercentOfTheBytesLoaded)
{
    Loading loading;
    EXPECT_EQ(loading.name(), "mcContainer");
    EXPECT_EQ(loading.getPercent(), 0);
    EXPECT_EQ(loading.getClip(), nullptr);
    EXPECT_EQ(loading.getTextField(), nullptr);
    struct Case {
        qint64 loaded, total;
        int percent;
    } cases[] = {
        {0, 0, 0},     {10, 10, 100}, {1, 3, 33},    {3, 3, 0},   {4, 4, 100},
        {50, 100, 50}, {99, 100, 99}, {150, 100, 100},
        // No total announced: the size is unknown.
        {5, 0, 0},
    };
    // One object serves all rows, so no result may depend on the row before.
    for (const Case &c : cases) {
        loading.updatePercent(c.loaded, c.total);
        EXPECT_EQ(loading.getPercent(), c.percent) << c.loaded << " of " << c.total;
    }
}
