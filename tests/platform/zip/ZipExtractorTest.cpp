/*
 * Runs ZipExtractor on archives built in a temporary folder and compares the folder tree before
 * and after. A successful run merges the archive into the target and keeps files the archive does
 * not name; a failed one must leave the tree exactly as it was. Extraction reports through
 * COMPLETE or ERROR events, so the fixture's extract helper runs the event loop until one arrives
 * and turns it into a return value. Sound archives come from the support helpers, and the damaged
 * or lying ones are made by editing their bytes afterwards.
 */
#include "platform/zip/ZipErrorEvent.h"
#include "platform/zip/ZipExtractor.h"

#include "support/TestFiles.h"
#include "support/LoopHelpers.h"
#include "support/TestZip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace platform;

namespace {
using Item = testsupport::ZipItem;

// A failed assertion leaves only this helper, and the calling test goes on. With stored set,
// contents are kept uncompressed, which lets tests find and edit them in the file.
void makeZip(const QString &path, const std::vector<Item> &items, bool stored = false)
{
    QString error;
    ASSERT_TRUE(testsupport::writeZip(path, QList<Item>(items.begin(), items.end()), stored, &error))
        << error.toStdString();
}

// Callers pass paths in folders that do not exist yet and count on these being made.
void writeFile(const QString &path, const QByteArray &data)
{
    ASSERT_TRUE(testsupport::writeFile(path, data));
}

// Every file under `root`, relative, with its content.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> files;
    // Hidden entries are included so that a staging folder with a leading dot would show up as a
    // difference.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Folders get a marker in place of content, so empty ones count in a comparison too. A
        // link to a folder is also marked this way, but the iterator does not go into it.
        files.insert(QDir(root).relativeFilePath(path), it.fileInfo().isDir() ? "<dir>" : testsupport::readAll(path));
    }
    return files;
}

class ZipExtractorTest : public ::testing::Test {
protected:
    // Gives each test a target with one file at the top, one in a folder the archives may leave
    // alone, and one that several archives replace.
    void SetUp() override
    {
        target = tmp.filePath("work/www");
        writeFile(target + "/index.html", "old index");
        writeFile(target + "/only-old/keep.txt", "keep me");
        writeFile(target + "/img/logo.png", "old logo");
    }

    // Runs an extraction; the error message, or nullopt on completion.
    std::optional<QString> extract(const QString &archive)
    {
        // The listeners write into these locals, so the wait below has to keep them in scope until
        // an event has arrived.
        std::optional<QString> error;
        bool complete = false;
        QObject owner;
        extractor.addEventListener(ZipExtractor::COMPLETE, &owner, [&](Event &) { complete = true; });
        extractor.addEventListener(ZipExtractor::ERROR, &owner,
                                   [&](Event &e) { error = static_cast<ZipErrorEvent &>(e).message(); });
        extractor.extract(archive, target);
        // On a timeout the function still returns nullopt, which reads as success to the caller,
        // but the failed expectation has already marked the test. The extractor must also be idle
        // again once its event is out.
        EXPECT_TRUE(testsupport::waitUntil([&] { return complete || error; }, 20000));
        EXPECT_FALSE(extractor.busy());
        return error;
    }

    // Members are destroyed in reverse order, so the extractor goes before the temporary folder it
    // works in is removed.
    QTemporaryDir tmp;
    QString target;
    ZipExtractor extractor;
};

TEST_F(ZipExtractorTest, MergesAWholeArchiveOverTheFolder)
{
    // This imitates the staging folder of an interrupted run, beside the target and named after
    // it. The new run has to clear it away, which the listing of the work folder at the end
    // confirms.
    writeFile(tmp.filePath("work/.www.unzip-Ab12Cd/index.html"), "left by a run that was cut off");
    const QString archive = tmp.filePath("content.zip");
    // The js folders have no entries of their own and must be made from the file's path. The last
    // name has several dots and an empty content, and must come out as an empty file.
    makeZip(archive, {{"index.html", "new index"},
                      {"img/", {}, Item::Folder},
                      {"img/logo.png", "new logo"},
                      {"js/lib/deep/app.js", "console.log(1)"},
                      {"empty/", {}, Item::Folder},
                      {"vers.8.5.1.txt", ""}});
    EXPECT_EQ(extract(archive), std::nullopt);

    const QMap<QString, QByteArray> expected = {
        {"index.html", "new index"}, {"img", "<dir>"}, {"img/logo.png", "new logo"},
        {"js", "<dir>"}, {"js/lib", "<dir>"}, {"js/lib/deep", "<dir>"}, {"js/lib/deep/app.js", "console.log(1)"},
        {"empty", "<dir>"}, {"vers.8.5.1.txt", ""},
        {"only-old", "<dir>"}, {"only-old/keep.txt", "keep me"}};
    // The whole tree is compared, so a stray extra file fails the test just as a missing one does.
    EXPECT_EQ(snapshot(target), expected);
    EXPECT_EQ(QDir(tmp.filePath("work")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"www"}))
        << "no staging folder is left behind, nor one from a run that was cut off";
}

TEST_F(ZipExtractorTest, AMergeOfManyFilesReplacesEveryOneAndCountsThem)
{
    // Enough files that the moves are shared out among several threads; a
    // third of them replace files the target has, the rest land in folders
    // it has or in ones it lacks.
    std::vector<Item> items;
    QByteArray bytes;
    for (int i = 0; i < 1500; ++i) {
        // A hundred files go into each folder, so i = 1234 becomes pages/p12/f1234.txt.
        const QString name = QStringLiteral("pages/p%1/f%2.txt").arg(i / 100).arg(i);
        // Old copies exist for 334 files, spread over p0 to p9. The folders p10 to p14 are absent
        // from the target until the merge.
        if (i % 3 == 0 && i < 1000)
            writeFile(target + "/" + name, "old");
        // Each file holds its own number, so a file moved to the wrong name would be noticed.
        items.push_back({name, QByteArray::number(i)});
        bytes += QByteArray::number(i);
    }
    writeFile(target + "/pages/p0/only-old.txt", "kept");
    const QString archive = tmp.filePath("many.zip");
    makeZip(archive, items);

    EXPECT_EQ(extract(archive), std::nullopt);
    for (int i = 0; i < 1500; ++i) {
        const QString name = QStringLiteral("pages/p%1/f%2.txt").arg(i / 100).arg(i);
        ASSERT_EQ(testsupport::readAll(target + "/" + name), QByteArray::number(i)) << name.toStdString();
    }
    EXPECT_EQ(testsupport::readAll(target + "/pages/p0/only-old.txt"), "kept");
    EXPECT_EQ(testsupport::readAll(target + "/index.html"), "old index");
    // The counters cover what came out of the archive, not files that were already in the target.
    // The digits add up to 10 + 180 + 2700 + 2000 = 4890 bytes.
    EXPECT_EQ(extractor.unpacked().files, 1500);
    EXPECT_EQ(extractor.unpacked().bytes, bytes.size());
    EXPECT_EQ(QDir(tmp.filePath("work")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"www"}));
}

TEST_F(ZipExtractorTest, ExtractsIntoAFolderThatDoesNotExistYet)
{
    const QString archive = tmp.filePath("content.zip");
    makeZip(archive, {{"a/b.txt", "b"}});
    // Neither fresh nor www inside it exists, so the extractor has to create the parent folder as
    // well.
    target = tmp.filePath("fresh/www");
    EXPECT_EQ(extract(archive), std::nullopt);
    EXPECT_EQ(testsupport::readAll(target + "/a/b.txt"), "b");
}

TEST_F(ZipExtractorTest, UnsafeEntriesFailTheWholeExtractionAndWriteNothing)
{
    // This is where the parent steps lead from the target: "../" goes from www to work, and
    // "img/../../" enters img first and then climbs to the same place.
    const QString outside = tmp.filePath("work/escaped.txt");
    const struct {
        const char *label;
        Item item;
    } cases[] = {
        {"parent step", {"../escaped.txt", "x"}},
        {"parent step inside", {"img/../../escaped.txt", "x"}},
        {"backslash parent step", {"..\\escaped.txt", "x"}},
        {"absolute", {outside, "x"}},
        {"drive letter", {"C:/escaped.txt", "x"}},
        {"symlink", {"img/link", tmp.filePath("work").toUtf8(), Item::Link}},
    };
    // The snapshot takes in the whole temporary folder, not just the target, so that a file
    // written outside the target is seen as well.
    const auto before = snapshot(tmp.path());
    for (const auto &c : cases) {
        const QString archive = tmp.filePath("bad.zip");
        // A harmless entry first: it must not be written either.
        makeZip(archive, {{"index.html", "new index"}, c.item});
        const auto error = extract(archive);
        ASSERT_TRUE(error.has_value()) << c.label;
        EXPECT_FALSE(error->isEmpty()) << c.label;
        // The archive lies inside the folder being compared, so it has to go before the second
        // snapshot.
        QFile::remove(archive);
        EXPECT_EQ(snapshot(tmp.path()), before) << c.label;
    }
}

TEST_F(ZipExtractorTest, EntriesOfOneNameAndNamesWithANulAreRefusedWhole)
{
    // Names no archive writer makes are written with a stand-in of the same
    // length and then put in place in the archive's bytes.
    struct Patch {
        // Both names must have the same length, since the name lengths and offsets recorded in the
        // archive are not adjusted. The checksums cover contents and not names, so they stay
        // valid.
        QByteArray written;
        QByteArray meant;
    };
    // Two large files with 300 small ones between them keep the clashing entries well apart in the
    // archive, so comparing neighbours would not find the clash.
    std::vector<Item> sameNameApart = {{"r.bin", QByteArray(8 * 1024 * 1024, 'A')}};
    for (int i = 0; i < 300; ++i)
        sameNameApart.push_back({QStringLiteral("small/f%1.txt").arg(i), "small"});
    sameNameApart.push_back({"r.biX", QByteArray(4 * 1024 * 1024, 'B')});
    const struct {
        const char *label;
        std::vector<Item> items;
        std::vector<Patch> patches;
    } cases[] = {
        {"the same name, far apart", sameNameApart, {{"r.biX", "r.bin"}}},
        {"the same name, once with a doubled slash", {{"a/b.txt", "one"}, {"a//b.txt", "two"}}, {}},
        {"the same name, once with a dot step", {{"b.txt", "one"}, {"./b.txt", "two"}}, {}},
        {"the same name, once with a backslash", {{"a/b.txt", "one"}, {"a\\b.txt", "two"}}, {}},
        {"a file and a folder entry", {{"d", "file"}, {"d/", {}, Item::Folder}}, {}},
        {"a file and the folder of another file", {{"d/e.txt", "inner"}, {"d", "file"}}, {}},
        {"a NUL byte in a name", {{"evil#name.txt", "x"}}, {{"evil#name", QByteArray("evil\0name", 9)}}},
    };
    // Only the work folder is compared here, because names.zip stays in the folder above it
    // between cases.
    const auto before = snapshot(tmp.filePath("work"));
    for (const auto &c : cases) {
        const QString archive = tmp.filePath("names.zip");
        std::vector<Item> items = {{"index.html", "new index"}};
        items.insert(items.end(), c.items.begin(), c.items.end());
        makeZip(archive, items, true);
        // The length of 9 given with the NUL name in the table is needed because a plain C string
        // would end at the NUL, after "evil".
        QByteArray bytes = testsupport::readAll(archive);
        for (const Patch &patch : c.patches) {
            // A zip holds each name twice. Any other count would mean that the replacement misses
            // a copy or changes bytes that are not the name.
            ASSERT_EQ(bytes.count(patch.written), 2) << c.label << ": in the entry and in the directory";
            bytes.replace(patch.written, patch.meant);
        }
        writeFile(archive, bytes);
        const auto error = extract(archive);
        EXPECT_TRUE(error.has_value() && !error->isEmpty()) << c.label;
        EXPECT_EQ(snapshot(tmp.filePath("work")), before) << c.label;
        if (!error)
            writeFile(target + "/index.html", "old index"); // for the next case
    }

    // Folder entries may repeat, and the target itself may have one.
    const QString archive = tmp.filePath("folders.zip");
    // "./" stands for the target itself and "d//" is "d/" once more. Repeated folders do not
    // compete for content, so they are accepted where repeated files are refused.
    makeZip(archive, {{"./", {}, Item::Folder}, {"d/", {}, Item::Folder}, {"d//", {}, Item::Folder},
                      {"d/e.txt", "e"}});
    EXPECT_EQ(extract(archive), std::nullopt);
    EXPECT_EQ(testsupport::readAll(target + "/d/e.txt"), "e");
}

TEST_F(ZipExtractorTest, BrokenArchivesFailAndLeaveTheFolderAsItWas)
{
    // Stored (uncompressed) entries, so the last one's bytes can be found
    // and damaged: its checksum no longer matches after the others are out.
    // In the larger archive the files are written by several threads, the
    // damaged one by the last.
    const auto damage = [&](const QString &archive, std::vector<Item> items) {
        // The damaged entry is added last, so sound entries come before it and there is something
        // to undo when its checksum fails.
        items.push_back({"img/logo.png", QByteArray(70000, 'L')});
        makeZip(archive, items, true);
        QByteArray bytes = testsupport::readAll(archive);
        // A run of a thousand L's occurs only in the stored content, so the search gives its first
        // byte.
        const qsizetype at = bytes.indexOf(QByteArray(1000, 'L'));
        ASSERT_GE(at, 0);
        // Changing one byte 500 into the content keeps sizes and headers valid and leaves the
        // checksum as the one thing that is wrong.
        bytes[at + 500] = 'X';
        writeFile(archive, bytes);
    };
    const QString damaged = tmp.filePath("damaged.zip");
    damage(damaged, {{"index.html", "new index"}});
    std::vector<Item> many;
    for (int i = 0; i < 600; ++i)
        many.push_back({QStringLiteral("pages/f%1.txt").arg(i), "new"});
    const QString manyDamaged = tmp.filePath("many-damaged.zip");
    damage(manyDamaged, many);

    const QString notZip = tmp.filePath("junk.zip");
    writeFile(notZip, "this is not an archive");
    const QString truncated = tmp.filePath("truncated.zip");
    // The cut falls within the 70000 stored bytes, so the directory and the end record at the back
    // are lost.
    writeFile(truncated, testsupport::readAll(damaged).left(2000));

    const auto before = snapshot(tmp.filePath("work"));
    // The last archive was never written, so a file that cannot be opened must be reported in the
    // same way as a broken one.
    for (const QString &archive : {damaged, manyDamaged, notZip, truncated, tmp.filePath("missing.zip")}) {
        const auto error = extract(archive);
        EXPECT_TRUE(error.has_value()) << archive.toStdString();
        EXPECT_EQ(snapshot(tmp.filePath("work")), before) << archive.toStdString();
    }
}

TEST_F(ZipExtractorTest, ThingsInTheWayFailTheMergeBeforeAnythingMoves)
{
    // A folder of the target that is a link elsewhere must not be followed.
    const QString elsewhere = tmp.filePath("elsewhere");
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, target + "/linked"));
    // The first archive needs a folder where the target has the file keep.txt; the second needs to
    // write through the link. Both start with a harmless entry that must not be moved either.
    const std::vector<Item> archives[] = {
        {{"index.html", "new index"}, {"only-old/keep.txt/inner.txt", "x"}},
        {{"index.html", "new index"}, {"linked/planted.txt", "x"}},
    };
    // Taking the whole temporary folder includes the link's destination, so a file planted there
    // would show up.
    const auto before = snapshot(tmp.path());
    for (const auto &items : archives) {
        const QString archive = tmp.filePath("content.zip");
        makeZip(archive, items);
        EXPECT_TRUE(extract(archive).has_value()) << items.back().name.toStdString();
        QFile::remove(archive);
        EXPECT_EQ(snapshot(tmp.path()), before) << items.back().name.toStdString();
    }
}

// Bytes that deflate about two to one, so only a bound on size refuses them.
QByteArray halfRandom(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The sequence depends on the seed alone, so each run gets the same bytes, and the unsigned
    // arithmetic wraps around by definition.
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Sixteen possible letters carry four bits in each byte of eight, which gives the ratio of
        // about two to one. The value is taken from the upper half of x because the lowest bits of
        // such a generator repeat quickly.
        bytes[i] = char('a' + ((x >> 16) % 16));
    }
    return bytes;
}

// Rewrites the unpacked size every header of the archive declares.
void declareSize(const QString &archive, quint32 size)
{
    QByteArray bytes = testsupport::readAll(archive);
    const auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((size >> (8 * i)) & 0xFF);
    };
    // The unpacked size stands 22 bytes into an entry's own header but 24 bytes into its directory
    // record, so each kind needs its own pass. Both copies are changed, so they still agree with
    // each other.
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 4))
        put(at + 22);
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4))
        put(at + 24);
    writeFile(archive, bytes);
}

TEST_F(ZipExtractorTest, ArchivesThatUnpackTooLargeAreRefusedWhole)
{
    ZipExtractor::Limits limits;
    // This is 3145728 bytes, the number the error for the total is expected to name.
    limits.maxTotalBytes = 3 * 1024 * 1024;
    extractor.setLimits(limits);
    const QByteArray twoMiB = halfRandom(2 * 1024 * 1024, 'b');
    // The zeros stay under the total bound, so only their compression ratio can refuse them. The
    // second case adds 2 MiB and 1.5 MiB, which passes 3 MiB although neither file does so alone.
    // In the third, a declared size of 9 is true for "new index" and false for a.bin, so the bytes
    // really unpacked have to be checked.
    const struct {
        const char *label;
        std::vector<Item> items;
        std::optional<quint32> declared;
        const char *reason;
    } cases[] = {
        {"a bomb of zeros", {{"index.html", "new index"}, {"zeros.bin", QByteArray(2 * 1024 * 1024, '\0')}}, {},
         "times its"},
        {"more than the bound in total", {{"index.html", "new index"}, {"a.bin", twoMiB}, {"b.bin", halfRandom(1536 * 1024, 'c')}},
         {}, "more than 3145728 bytes"},
        {"sizes that lie", {{"index.html", "new index"}, {"a.bin", twoMiB}}, quint32(9), ""},
    };
    const auto before = snapshot(tmp.path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString archive = tmp.filePath("big.zip");
        makeZip(archive, c.items);
        if (c.declared)
            declareSize(archive, *c.declared);
        const auto error = extract(archive);
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(QLatin1String(c.reason))) << error->toStdString();
        QFile::remove(archive);
        EXPECT_EQ(snapshot(tmp.path()), before);
    }

    // Below the bounds, a large and well compressible archive is fine.
    const QString fine = tmp.filePath("fine.zip");
    // Together these are 2.5 MiB, below the total bound, and the smaller block of zeros must not
    // be taken for a bomb.
    makeZip(fine, {{"a.bin", twoMiB}, {"small-zeros.bin", QByteArray(512 * 1024, '\0')}});
    EXPECT_EQ(extract(fine), std::nullopt);
    EXPECT_EQ(testsupport::readAll(target + "/a.bin"), twoMiB);
}

TEST_F(ZipExtractorTest, AbandonedExtractionsReportNothing)
{
    const QString archive = tmp.filePath("content.zip");
    makeZip(archive, {{"index.html", "new index"}});
    // Both outcomes raise the same counter, so an abandoned run that reported an error would be
    // noticed as well.
    int events = 0;
    QObject owner;
    extractor.addEventListener(ZipExtractor::COMPLETE, &owner, [&](Event &) { ++events; });
    extractor.addEventListener(ZipExtractor::ERROR, &owner, [&](Event &) { ++events; });

    extractor.extract(archive, target);
    extractor.extract(archive, target); // abandons the first
    // The wait ends with the second extraction's event, so the count is at least one before the
    // third starts.
    ASSERT_TRUE(testsupport::waitUntil([&] { return events > 0; }));
    extractor.extract(archive, target);
    extractor.dispose();
    // Running the loop a little longer gives a late event from the disposed run time to arrive.
    // The count must stay at 1, from the second extraction.
    testsupport::spinFor(200);
    EXPECT_EQ(events, 1);
}

} // namespace
