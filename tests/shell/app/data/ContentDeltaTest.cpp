// Content updates rebuilt from the installed archive and HTTP ranges of the
// new one, against the stand-in service.

#include "app/data/ArchiveDelta.h"
#include "app/data/ContentRollback.h"
#include "app/data/DataManager.h"
#include "support/LogCapture.h"
#include "support/TestInstallation.h"
#include "support/TestZip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using testsupport::configDocument;
using testsupport::readAll;
using Installation = testsupport::TestInstallation;

namespace {
using Files = QList<QPair<QString, QByteArray>>;

// Bytes that do not compress, different for every seed.
QByteArray noise(int size, quint32 seed)
{
    // The generator is seeded, so the same size and seed give the same bytes again, and a test can
    // recompute the expected content of a file instead of keeping it.
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// 2000 files of 300 bytes: the central directory does not fit in the 64 KiB
// the first request reads, and records of files 200 apart lie more than
// 64 KiB apart.
Files baseTree()
{
    // File i is named with four digits and seeded with i, so f/0000.bin to f/1999.bin sort in
    // index order. A directory record takes at least 46 + 10 bytes, and 2000 of them make 112,000,
    // more than 65,536. A local record takes at least 30 + 10 + 300 bytes, so 200 of them span
    // 68,000. Fewer files, or smaller ones, would break both conditions.
    Files files;
    for (int i = 0; i < 2000; ++i)
        files.append({QStringLiteral("f/%1.bin").arg(i, 4, 10, QLatin1Char('0')), noise(300, quint32(i))});
    return files;
}

// Takes the list by value, so the caller's tree stays as it was. The new seeds start at 100000 and
// cannot meet those of baseTree(), which end at 1999: index 1234 gets seed 101234. The size stays
// at 300 bytes, so only the content differs. An index must lie within the list.
Files changed(Files files, const QList<int> &indexes)
{
    for (int i : indexes)
        files[i].second = noise(300, quint32(100000 + i));
    return files;
}

QMap<QString, QByteArray> treeOf(const QString &folder)
{
    // Keys are paths relative to the folder, so the trees of two installations in different places
    // can be compared. Hidden files count too, and a leftover one would show as a difference;
    // empty folders do not appear.
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        tree.insert(QDir(folder).relativeFilePath(file), readAll(file));
    }
    return tree;
}

QStringList keptArchives(Installation &installation)
{
    // Hidden files are listed as well, so the counts in the tests cover whatever lies in the
    // folder. A folder that does not exist gives an empty list.
    return QDir(installation.path("storage/storage/.www.archives")).entryList(QDir::Files | QDir::Hidden);
}

// What the second run did; the first run's log lines are not in it.
struct Update {
    QStringList log;
    int requests = 0; // to the second archive
};

// Installs `before` from one archive, then the archive `second`; the second
// run with `settings` and, when asked, the second archive's SHA-256 in the
// document.
Update updateTo(Installation &installation, const Files &before, const QByteArray &second, const QString &settings = {},
                bool digest = false)
{
    // The order matters: the first content must be ready, its document adopted and its trial
    // accepted before the second start, so that the second run updates from a settled state with
    // one known archive.
    Update result;
    testsupport::writeFile(installation.path("service/static/content-1.zip"), testsupport::packedZip(before));
    installation.serve(configDocument("ONE", installation.service().baseUrl() + "content-1.zip", "service"));
    installation.start();
    EXPECT_TRUE(installation.waitReady());
    installation.adoptPending();
    ContentRollback::accept(); // its page started

    // The second archive has its own name, so counting requests for content-2.zip leaves out the
    // first installation's download.
    testsupport::writeFile(installation.path("service/static/content-2.zip"), second);
    QJsonObject doc = configDocument("TWO", installation.service().baseUrl() + "content-2.zip", "service");
    if (digest)
        doc["ZipSHA256"] = QString::fromLatin1(QCryptographicHash::hash(second, QCryptographicHash::Sha256).toHex());
    installation.serve(doc);
    // Capturing begins after the first run, which logs its own content download.
    testsupport::LogCapture log;
    installation.start({.settings = settings});
    EXPECT_TRUE(installation.waitReady());
    result.log = log.lines;
    result.requests = installation.requestsFor("content-2.zip");
    return result;
}

// The same with `after` packed into the second archive.
Update update(Installation &installation, const Files &before, const Files &after, const QString &settings = {},
              bool digest = false)
{
    return updateTo(installation, before, testsupport::packedZip(after), settings, digest);
}

// Joins the captured lines for failure messages, so a missing log line can be looked up among
// those that were written.
QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}
} // namespace

TEST(ContentDeltaTest, ADeltaInstallsTheTreeAWholeDownloadInstallsInAFewRequests)
{
    // Each case installs the same update twice, by delta and with delta updates off, and compares
    // both results with each other and with the files that were packed.
    const Files base = baseTree();
    Files addedAndRemoved = base;
    addedAndRemoved.remove(700, 5);
    for (int i = 0; i < 5; ++i)
        addedAndRemoved.append({QStringLiteral("new/%1.bin").arg(i), noise(500, quint32(900 + i))});
    // Reversing the list moves entries to other offsets in the archive, so unchanged files must be
    // found by something other than their position; file 1000 also has new bytes to fetch.
    Files reordered = changed(base, {1000});
    std::reverse(reordered.begin(), reordered.end());
    struct Case {
        const char *name;
        Files after;
        // An upper bound. One changed file needs the end, the directory and one range, which makes
        // 3; the other cases are allowed one request more. Ten scattered files stay within 4 only
        // if one request carries several ranges.
        int maxRequests;
    } cases[] = {
        {"one file changed", changed(base, {1234}), 3},
        {"ten scattered files changed", changed(base, {5, 205, 405, 605, 805, 1005, 1205, 1405, 1605, 1805}), 4},
        {"files added and removed", addedAndRemoved, 4},
        {"entries reordered", reordered, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Installation delta;
        const Update byDelta = update(delta, base, c.after);
        Installation whole;
        const Update byWhole = update(whole, base, c.after, "delta-updates=false\n");

        EXPECT_EQ(byDelta.log.filter("content archive rebuilt by delta").size(), 1) << joined(byDelta.log).toStdString();
        EXPECT_LE(byDelta.requests, c.maxRequests);
        EXPECT_EQ(byWhole.log.filter("content archive fetched whole: delta updates are off").size(), 1);
        EXPECT_EQ(byWhole.requests, 1);
        // Comparing the two trees shows that they agree; the loop after it also checks them
        // against the packed files, since two equal trees could both be wrong.
        const auto tree = treeOf(delta.content(""));
        EXPECT_TRUE(tree == treeOf(whole.content(""))) << "the same tree, byte for byte";
        for (const auto &[name, bytes] : c.after)
            EXPECT_EQ(tree.value(name), bytes) << name.toStdString();
        // The rebuilt archive is the new one, kept for the next delta.
        delta.newPlatform();
        // installedArchive() takes no installation and `whole` was started last, so the platform
        // of `delta` is set up again before asking. The comparison also relies on packedZip()
        // giving the same bytes for the same files.
        EXPECT_EQ(readAll(ContentRollback::installedArchive()), testsupport::packedZip(c.after));
    }
}

TEST(ContentDeltaTest, ServersWithoutRangesOrWithOneRangeARequestStillGiveTheNewTree)
{
    const Files base = baseTree();
    // Indexes 200 apart keep the changed records too far from each other to be merged, so ten
    // files stay ten ranges.
    const QList<int> scattered = {5, 205, 405, 605, 805, 1005, 1205, 1405, 1605, 1805};
    const Files after = changed(base, scattered);
    struct Case {
        const char *name;
        QStringList serviceArgs;
        const char *logged;
        // An exact count here, not a bound: with single ranges it is 2 + 10 = 12.
        int requests;
    } cases[] = {
        // The first answer is a 200: the whole archive follows.
        {"no ranges", {"--no-ranges"}, "content archive fetched whole, no delta: the server answered HTTP 200", 2},
        // The end, the directory, then one request per merged range.
        {"single ranges", {"--single-ranges"}, "content archive rebuilt by delta", 2 + int(scattered.size())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Installation installation(c.serviceArgs);
        const Update result = update(installation, base, after);
        EXPECT_EQ(result.log.filter(c.logged).size(), 1) << joined(result.log).toStdString();
        EXPECT_EQ(result.requests, c.requests);
        const auto tree = treeOf(installation.content(""));
        for (const auto &[name, bytes] : after)
            EXPECT_EQ(tree.value(name), bytes) << name.toStdString();
    }
}

TEST(ContentDeltaTest, RangesWithWrongBytesAreCaughtAndTheWholeArchiveFollows)
{
    const Files base = baseTree();
    const Files after = changed(base, {300, 1500});
    struct Case {
        const char *name;
        // Whether the document carries the archive's SHA-256. With it the rebuilt archive is
        // refused by its digest; without it the damage shows only when the archive is unpacked.
        bool digest;
        const char *logged;
    } cases[] = {
        {"by the SHA-256", true, "content archive rebuilt by delta refused, its SHA-256 is not"},
        {"by the extraction", false, "content archive rebuilt by delta not unpacked"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Installation installation({"--wrong-ranges"});
        const Update result = update(installation, base, after, {}, c.digest);
        EXPECT_EQ(result.log.filter(c.logged).size(), 1) << joined(result.log).toStdString();
        const QList<QJsonObject> requests = installation.service().requestsTo("content-2.zip");
        // The check must stop the test on an empty list, because last() needs an element.
        ASSERT_FALSE(requests.isEmpty());
        EXPECT_FALSE(requests.last()["headers"].toObject().contains("Range")) << "the whole archive, once";
        const auto tree = treeOf(installation.content(""));
        for (const auto &[name, bytes] : after)
            EXPECT_EQ(tree.value(name), bytes) << name.toStdString();
        // The kept archive must be the one downloaded whole. If the wrongly rebuilt one stayed,
        // the next delta would start from bad bytes.
        EXPECT_EQ(readAll(ContentRollback::installedArchive()), testsupport::packedZip(after));
    }
}

TEST(ContentDeltaTest, TheKeptArchiveFollowsTheContentThroughRollBacksAndSeeding)
{
    const Files base = baseTree();
    const Files after = changed(base, {42});
    {
        SCOPED_TRACE("rolled back");
        Installation installation;
        update(installation, base, after);
        // Until the new content is accepted or rolled back both archives are needed: the new one
        // if it is kept, the old one if it is not. Either outcome below leaves one.
        ASSERT_EQ(keptArchives(installation).size(), 2) << "the last good content's archive, during the trial";
        ASSERT_TRUE(ContentRollback::rollBack("the test"));
        EXPECT_EQ(readAll(ContentRollback::installedArchive()), testsupport::packedZip(base));
        EXPECT_EQ(keptArchives(installation).size(), 1);
    }
    {
        SCOPED_TRACE("kept");
        Installation installation;
        update(installation, base, after);
        ContentRollback::accept();
        EXPECT_EQ(readAll(ContentRollback::installedArchive()), testsupport::packedZip(after));
        EXPECT_EQ(keptArchives(installation).size(), 1);
    }
    {
        SCOPED_TRACE("seeded by a new version");
        Installation installation;
        update(installation, base, after);
        ContentRollback::accept();
        // Nothing is fetched: the seeded content matches no archive.
        installation.start({.offline = true, .version = "8.6.0"});
        // The package's files were copied over the content, so no archive describes it any more.
        // The path is null and the folder is emptied.
        EXPECT_TRUE(ContentRollback::installedArchive().isNull());
        EXPECT_TRUE(keptArchives(installation).isEmpty());
    }
}

// An end record may claim a central directory as large as the archive; the
// delta holds what it fetches in memory, so it fetches no more of a
// directory than of the pieces and downloads the archive whole instead.
TEST(ContentDeltaTest, ACentralDirectoryLargerThanADeltaHoldsIsNotFetched)
{
    // Even after taking off END_BYTES the claimed size is MAX_FETCH_BYTES + 1, one byte over the
    // limit.
    const qint64 claimed = ArchiveDelta::MAX_FETCH_BYTES + ArchiveDelta::END_BYTES + 1;
    QByteArray second(claimed, '\0');
    // Builds a 22-byte end record by hand: signature, disks, entry counts, directory size,
    // directory offset and comment length. Lengths are passed explicitly because a literal with
    // zero bytes would otherwise end at the first of them.
    QByteArray end("PK\x05\x06", 4);
    end += QByteArray(4, '\0'); // this disk, the directory's disk
    end += QByteArray("\x01\x00\x01\x00", 4); // entries
    // Little-endian, low byte first: a size of 0x01020304 is written as 04 03 02 01. The field has
    // four bytes, so the claimed size must stay below 4 GiB.
    for (int i = 0; i < 4; ++i)
        end += char((quint64(claimed) >> (8 * i)) & 0xFF); // the directory's size: all before the end
    end += QByteArray(4, '\0'); // its offset
    end += QByteArray(2, '\0'); // no comment
    second += end;
    Installation installation;
    const Update result = updateTo(installation, {{"index.html", "<p>one</p>"}}, second);
    const QStringList said = result.log.filter("content archive fetched whole, no delta: ");
    ASSERT_EQ(said.size(), 1) << joined(result.log).toStdString();
    EXPECT_TRUE(said.first().startsWith(QStringLiteral("content archive fetched whole, no delta: its central directory "
                                                       "holds %1 bytes, more than the %2 a delta fetches")
                                            .arg(claimed)
                                            .arg(ArchiveDelta::MAX_FETCH_BYTES)))
        << said.first().toStdString();
    EXPECT_TRUE(said.first().endsWith(" in 1 request spent)")) << said.first().toStdString();
    const QList<QJsonObject> requests = installation.service().requestsTo("content-2.zip");
    // A request for the directory would make this three.
    ASSERT_EQ(requests.size(), 2) << "the end, then the whole archive";
    EXPECT_FALSE(requests.last()["headers"].toObject().contains("Range"));
}
