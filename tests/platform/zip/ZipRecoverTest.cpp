#include "platform/zip/ZipExtractor.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
void put(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(testsupport::writeFile(path, bytes));
}
} // namespace

TEST(ZipRecoverTest, ACompleteStagingFolderIsMergedAndAnIncompleteOneRemoved)
{
    QTemporaryDir dir;
    const QString www = dir.filePath("www");
    put(www + "/a.txt", "old a");
    put(www + "/b.txt", "new b"); // moved over before the cut
    put(www + "/only-old.txt", "kept");
    // A merge that was cut off: its folder still holds what had not moved.
    put(dir.filePath(".www.merge-X1/a.txt"), "new a");
    put(dir.filePath(".www.merge-X1/sub/c.txt"), "new c");
    // An unpacking that was cut off.
    put(dir.filePath(".www.unzip-X2/a.txt"), "half");

    EXPECT_EQ(platform::ZipExtractor::recover(www), "");
    EXPECT_EQ(testsupport::readOrMissing(www + "/a.txt"), "new a");
    EXPECT_EQ(testsupport::readOrMissing(www + "/b.txt"), "new b");
    EXPECT_EQ(testsupport::readOrMissing(www + "/sub/c.txt"), "new c");
    EXPECT_EQ(testsupport::readOrMissing(www + "/only-old.txt"), "kept");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"www"});

    // Nothing left over: nothing to do. A folder beside a missing target is fine too.
    EXPECT_EQ(platform::ZipExtractor::recover(www), "");
    EXPECT_EQ(platform::ZipExtractor::recover(dir.filePath("none/www")), "");
}

TEST(ZipRecoverTest, OnlyTheTargetsOwnStagingFoldersAreTouched)
{
    // A target whose name reads as a pattern, beside a target that differs
    // from it by case only: each recovery sees its own folders and no other.
    QTemporaryDir dir;
    const QString pattern = dir.filePath("w[1]");
    put(pattern + "/a.txt", "old a");
    put(dir.filePath(".w[1].merge-X1/a.txt"), "new a");
    put(dir.filePath(".w[1].unzip-X2/a.txt"), "half");
    put(dir.filePath(".w1.unzip-X3/a.txt"), "another target's");
    put(dir.filePath(".W[1].unzip-X4/a.txt"), "another target's");

    EXPECT_EQ(platform::ZipExtractor::recover(pattern), "");
    EXPECT_EQ(testsupport::readOrMissing(pattern + "/a.txt"), "new a");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({".w1.unzip-X3", ".W[1].unzip-X4", "w[1]"}));
}

TEST(ZipRecoverTest, ALinkNamedLikeAStagingFolderIsNotFollowed)
{
    QTemporaryDir dir;
    const QString www = dir.filePath("www");
    put(www + "/a.txt", "old a");
    put(dir.filePath("elsewhere/b.txt"), "not the target's");
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), dir.filePath(".www.unzip-L1")));
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), dir.filePath(".www.merge-L2")));

    EXPECT_EQ(platform::ZipExtractor::recover(www), "");
    EXPECT_EQ(testsupport::readOrMissing(dir.filePath("elsewhere/b.txt")), "not the target's");
    EXPECT_EQ(testsupport::readOrMissing(www + "/b.txt"), "<missing>") << "nothing is merged through a link";
    EXPECT_EQ(testsupport::readOrMissing(www + "/a.txt"), "old a");
}
