/*
 * Follows which folder KeyValueStore::open uses as nested platforms come and go: the inner one's
 * while it lives, then the outer one's again, and no store at all before the first or after the
 * last. The block scopes set these lifetimes, so the braces are part of the test.
 */
#include "platform/app/Platform.h"
#include "platform/storage/KeyValueStore.h"

#include "support/TestPlatform.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using platform::KeyValueStore;

TEST(PlatformTest, ItsStorageFolderHoldsTheKeyValueStoresWhileItLives)
{
    EXPECT_FALSE(KeyValueStore::open("app.one")) << "no platform, no store";
    {
        testsupport::TestPlatform outer;
        const QString outerStorage = outer.platform().folders().storageDirectory();
        {
            testsupport::TestPlatform::Setup setup;
            setup.storageDirectory = outer.path("inner-storage");
            testsupport::TestPlatform inner(setup);
            auto store = KeyValueStore::open("app.one");
            ASSERT_TRUE(store && store->setValue("login_device", "D1"));
            EXPECT_EQ(QFileInfo(store->filePath()).absolutePath(), QDir(setup.storageDirectory).absolutePath());
        }
        auto store = KeyValueStore::open("app.one");
        ASSERT_TRUE(store) << "the platform still alive is current again";
        EXPECT_EQ(QFileInfo(store->filePath()).absolutePath(), QDir(outerStorage).absolutePath());
        // Both stores are called app.one, so the absent key shows that the inner store's data
        // stayed in the inner folder.
        EXPECT_FALSE(store->contains("login_device"));
    }
    EXPECT_FALSE(KeyValueStore::open("app.one"));
}
