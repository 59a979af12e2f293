#include "platform/files/FolderWatcher.h"

#include "platform/files/FolderChangeEvent.h"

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

TEST(FolderWatcher, TheEventNamesTheFilesOfTheBurstAndSkippedPathsChangeNothing)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.js"), "1");
    writeFile(dir.filePath("gone.txt"), "1");
    QDir(dir.path()).mkpath("skipped/deep");
    FolderWatcher watcher(dir.path(), 100, nullptr, [](const QString &path) { return path.startsWith("skipped") || path.endsWith(".swp"); });
    QList<QStringList> bursts;
    QObject owner;
    watcher.addEventListener(FolderWatcher::CHANGE, &owner, [&](platform::Event &e) {
        bursts << static_cast<platform::FolderChangeEvent &>(e).paths();
    });

    // Skipped paths alone: no event.
    writeFile(dir.filePath("skipped/deep/x.js"), "x");
    writeFile(dir.filePath(".a.js.swp"), "x");
    testsupport::spinFor(400);
    EXPECT_TRUE(bursts.isEmpty());

    // Written in place, added in a new folder, removed.
    writeFile(dir.filePath("a.js"), "22");
    QDir(dir.path()).mkdir("css");
    writeFile(dir.filePath("css/b.css"), "b");
    QFile::remove(dir.filePath("gone.txt"));
    writeFile(dir.filePath("skipped/deep/x.js"), "y");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !bursts.isEmpty(); }));
    EXPECT_EQ(bursts.first(), (QStringList{"a.js", "css/b.css", "gone.txt"}));
}
