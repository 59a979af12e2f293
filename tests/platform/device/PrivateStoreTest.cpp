/*
 * Writes items through one PrivateStore and reads them back through another, then cuts the file
 * short to see how damage is handled.
 */
#include "platform/device/PrivateStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::PrivateStore;

TEST(PrivateStoreTest, ItemsPersistAcrossInstancesInAnOwnerOnlyFile)
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so the store has to create it.
    const QString path = dir.filePath(QStringLiteral("sub/store"));
    {
        PrivateStore store(path);
        EXPECT_FALSE(store.item(QStringLiteral("DeviceId")));
        ASSERT_TRUE(store.setItem(QStringLiteral("DeviceId"), QByteArray("ABC")));
        // The explicit length keeps the leading zero byte, at which QByteArray would otherwise
        // stop and hold nothing.
        ASSERT_TRUE(store.setItem(QStringLiteral("other"), QByteArray("\0x", 2)));
    }
    PrivateStore again(path);
    EXPECT_EQ(again.item(QStringLiteral("DeviceId")), QByteArray("ABC"));
    EXPECT_EQ(again.item(QStringLiteral("other")), QByteArray("\0x", 2));
    // The User bits describe the current user, who owns the file here; a bit for group or others
    // would make the comparison fail.
    EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST(PrivateStoreTest, DamagedFileReadsAsAbsentAndIsReplacedOnWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store"));
    PrivateStore store(path);
    ASSERT_TRUE(store.setItem(QStringLiteral("a"), QByteArray("1")));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Losing a single byte must be enough for the file to count as damaged.
        f.resize(f.size() - 1);
    }
    EXPECT_FALSE(store.item(QStringLiteral("a")));
    ASSERT_TRUE(store.setItem(QStringLiteral("b"), QByteArray("2")));
    EXPECT_EQ(store.item(QStringLiteral("b")), QByteArray("2"));
}
