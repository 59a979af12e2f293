/*
 * Exercises a key-value store that keeps one file per store name in a folder set for the whole
 * process. A successful setValue() has reached the file when it returns, so a second open() of the
 * same name sees the value while the first store is still alive. Opening fails for an empty name,
 * an unset folder or a damaged file, while write errors show in setValue()'s result.
 */
#include "platform/storage/KeyValueStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::KeyValueStore;

namespace {
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder itself is not created here; the failed-write test depends on that to put a
        // plain file in its place.
        KeyValueStore::setFolder(dir.filePath("stores"));
    }
    // The folder is static state, so it would otherwise still point into this test's removed
    // directory when the next one runs.
    void TearDown() override { KeyValueStore::setFolder(QString()); }

    QTemporaryDir dir;
};
} // namespace

TEST_F(KeyValueStoreTest, ValuesAreWrittenAtOnceAndReadByTheNextOpen)
{
    auto store = KeyValueStore::open("settings");
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->value("k").isNull());
    EXPECT_TRUE(store->setValue("k", "v1"));
    EXPECT_TRUE(store->setValue("empty", ""));
    EXPECT_TRUE(store->setValue("null", QString()));
    EXPECT_TRUE(QFile::exists(store->filePath()));

    auto again = KeyValueStore::open("settings");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value("k"), "v1");
    EXPECT_TRUE(again->value("empty").isEmpty() && !again->value("empty").isNull());
    // value() is null both for a missing key and for a stored null; contains() tells them apart.
    EXPECT_TRUE(again->contains("null") && again->value("null").isNull());
    EXPECT_TRUE(again->setValue("k", "v2"));
    EXPECT_EQ(KeyValueStore::open("settings")->value("k"), "v2");
    EXPECT_FALSE(KeyValueStore::open("other")->contains("k"));
}

TEST_F(KeyValueStoreTest, EveryNameStaysOneFileInsideTheFolder)
{
    // "a/b" and "a%2Fb" would share a file if the slash were escaped but the percent sign were
    // not.
    const QStringList names{"../escape", "/abs/path", ".", "..", "a/b", "a%2Fb", "con:1", "Zürich"};
    for (const QString &name : names) {
        auto store = KeyValueStore::open(name);
        ASSERT_TRUE(store) << name.toStdString();
        ASSERT_TRUE(store->setValue("name", name));
    }
    // Folders and hidden entries are listed too, so a name that made a subfolder would change the
    // count.
    const QStringList files = QDir(dir.filePath("stores")).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(files.size(), names.size());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"stores"});
    for (const QString &name : names)
        EXPECT_EQ(KeyValueStore::open(name)->value("name"), name);
}

TEST_F(KeyValueStoreTest, CannotBeOpenedWithoutFolderNameOrReadableStore)
{
    EXPECT_FALSE(KeyValueStore::open(""));
    EXPECT_FALSE(KeyValueStore::open(QString()));

    auto store = KeyValueStore::open("damaged");
    ASSERT_TRUE(store && store->setValue("k", "v"));
    QFile file(store->filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a store");
    file.close();
    EXPECT_FALSE(KeyValueStore::open("damaged"));

    KeyValueStore::setFolder(QString());
    EXPECT_FALSE(KeyValueStore::open("settings"));
}

TEST_F(KeyValueStoreTest, AFailedWriteIsReported)
{
    QFile blocker(dir.filePath("stores"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    auto store = KeyValueStore::open("settings");
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->setValue("k", "v"));
}
