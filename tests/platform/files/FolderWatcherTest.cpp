/*
 * A FolderWatcher is run on a real temporary folder to show that a burst of file changes is merged
 * into one CHANGE event. Subfolders made during the burst are watched as well, and nothing is
 * reported after dispose.
 */
#include "platform/files/FolderWatcher.h"

#include "support/LoopHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::FolderWatcher;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT_TRUE returns from this helper only, which is why the helper must be void and the
    // calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class Counter : public QObject {
public:
    int changes = 0;
    void onChange(platform::Event &) { ++changes; }
};

} // namespace

TEST(FolderWatcher, ABurstOfChangesGivesOneEventAndNewFoldersAreWatched)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.js"), "1");
    FolderWatcher watcher(dir.path(), 100);
    Counter counter;
    watcher.addEventListener(FolderWatcher::CHANGE, &counter, &Counter::onChange);

    // Written in place, added, and a new folder with a file in it.
    writeFile(dir.filePath("a.js"), "2");
    writeFile(dir.filePath("b.css"), "b");
    QDir(dir.path()).mkdir("sub");
    writeFile(dir.filePath("sub/c.html"), "c");
    ASSERT_TRUE(testsupport::waitUntil([&] { return counter.changes == 1; }));
    // Keeps the loop running after the first event, so a second event from the same burst would be
    // counted.
    testsupport::spinFor(300);
    EXPECT_EQ(counter.changes, 1);

    // The folder made during the burst is watched now.
    writeFile(dir.filePath("sub/c.html"), "changed");
    EXPECT_TRUE(testsupport::waitUntil([&] { return counter.changes == 2; }));

    // The write that follows would count as a third change if the watcher were still active.
    watcher.dispose();
    writeFile(dir.filePath("a.js"), "3");
    testsupport::spinFor(300);
    EXPECT_EQ(counter.changes, 2);
}
