#include "wv/WvFactory.h"
#include "wv/WvNative.h"

#include <gtest/gtest.h>

TEST(WvFactory, MakesANativeHostWhereTheNativeComponentIsSupported)
{
    // The native component is supported here, so the factory makes native hosts.
    const std::unique_ptr<WvAbstract> made = WvFactory::factory(Size(10, 20));
    EXPECT_NE(dynamic_cast<WvNative *>(made.get()), nullptr);
    EXPECT_EQ(made->height(), 20);
}
