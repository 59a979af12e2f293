/*
 * Packs small folders with ZipPacker and checks the archives it writes byte for byte. makeContent
 * writes the usual folder, pack runs the packer and hands back its error text, and entriesOf cuts
 * an archive into its local entries. The tests compare these entries by order, method, flags and
 * bytes. One test also unpacks an archive with ZipExtractor, and the last one feeds in folders
 * that must be refused while an existing archive stays as it was.
 */
#include "platform/crypto/Sha256.h"
#include "platform/zip/ZipExtractor.h"
#include "platform/zip/ZipPacker.h"

#include "support/LoopHelpers.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace platform;

namespace {

// ZIP numbers are little-endian: the bytes 50 4B 03 04 read as 0x04034b50. The casts to uchar keep
// a byte of 0x80 or more from being sign-extended over the others. Nothing checks the range, so
// the caller must know that `at + 3` lies inside the array.
quint32 read32(const QByteArray &b, qsizetype at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
           | quint32(uchar(b[at + 3])) << 24;
}

quint16 read16(const QByteArray &b, qsizetype at)
{
    return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8);
}

struct LocalEntry {
    QByteArray bytes; // local header and data
    quint16 flags;
    quint16 method;
    quint16 extraLength;
};

// The entries of an archive as they lie one after the other, by name.
QMap<QByteArray, LocalEntry> entriesOf(const QByteArray &zip, QList<QByteArray> *order = nullptr)
{
    QMap<QByteArray, LocalEntry> entries;
    qsizetype at = 0;
    // 30 bytes is the fixed part of a local header. The walk ends at the first other signature,
    // which after the last entry is that of the central directory.
    while (at + 30 <= zip.size() && read32(zip, at) == 0x04034b50) {
        const quint16 nameLength = read16(zip, at + 26);
        const quint16 extraLength = read16(zip, at + 28);
        // The compressed size at offset 18 is usable only if the header itself carries it. With a
        // data descriptor the size follows the data instead and this step would land in the wrong
        // place, which is why a test checks flag 0x0008.
        const qsizetype length = 30 + nameLength + extraLength + read32(zip, at + 18);
        const QByteArray name = zip.mid(at + 30, nameLength);
        entries.insert(name, {zip.mid(at, length), read16(zip, at + 6), read16(zip, at + 8), extraLength});
        if (order)
            order->append(name);
        at += length;
    }
    return entries;
}

// The fixed seed gives the same bytes on each run. Random bytes do not deflate to fewer, so such a
// file ends up stored.
QByteArray noise(int size, int seed)
{
    QRandomGenerator random{quint32(seed)};
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// ASSERT_TRUE needs a function returning void, and a failure leaves just this helper: the calling
// test is marked failed but runs on.
void writeFile(const QString &path, const QByteArray &data)
{
    ASSERT_TRUE(testsupport::writeFile(path, data));
}

QString pack(const QString &folder, const QString &archive, ZipPacker::Packed *result = nullptr)
{
    ZipPacker::Packed packed;
    const QString error = ZipPacker::pack(folder, archive, packed);
    if (result)
        *result = packed;
    return error;
}

// A content folder with text, noise, an empty file, a hidden one, nested folders.
void makeContent(const QString &root)
{
    writeFile(root + "/index.html", QByteArray("<html>").repeated(500));
    writeFile(root + "/img/noise.bin", noise(5000, 1));
    writeFile(root + "/js/app.js", "console.log('app');\n");
    writeFile(root + "/empty.txt", "");
    writeFile(root + "/.hidden", "h");
    writeFile(root + "/B.txt", "upper");
    writeFile(root + "/città.txt", "non-ASCII name");
}

} // namespace

TEST(ZipPackerTest, TheSameFolderPacksToTheSameBytesInByteOrderOfPaths)
{
    QTemporaryDir dir;
    makeContent(dir.filePath("www"));
    ZipPacker::Packed first;
    ASSERT_EQ(pack(dir.filePath("www"), dir.filePath("one.zip"), &first), "");
    // Time stamps of the files play no part.
    QFile touched(dir.filePath("www/index.html"));
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    touched.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000), QFileDevice::FileModificationTime);
    touched.close();
    ASSERT_EQ(pack(dir.filePath("www"), dir.filePath("two.zip")), "");

    const QByteArray one = testsupport::readAll(dir.filePath("one.zip"));
    EXPECT_EQ(one, testsupport::readAll(dir.filePath("two.zip")));
    EXPECT_EQ(first.files, 7);
    // In the order makeContent writes them: 6 * 500 = 3000 bytes of HTML, then noise, script,
    // empty, hidden, B.txt and città.txt, 8040 in all.
    EXPECT_EQ(first.bytes, 3000 + 5000 + 20 + 0 + 1 + 5 + 14);
    EXPECT_EQ(first.archiveBytes, one.size());
    EXPECT_EQ(first.sha256, Sha256::ofFile(dir.filePath("one.zip")));

    QList<QByteArray> order;
    const auto entries = entriesOf(one, &order);
    // Bytes decide, not the alphabet: '.' (0x2E) comes before 'B' (0x42), and that before the
    // lower-case names.
    EXPECT_EQ(order, (QList<QByteArray>{".hidden", "B.txt", "città.txt", "empty.txt", "img/noise.bin", "index.html", "js/app.js"}));
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        EXPECT_EQ(it->extraLength, 0) << it.key().constData();
        EXPECT_EQ(it->flags & 0x0008, 0) << "data descriptor: " << it.key().constData();
    }
    // What does not shrink is stored, the rest deflated.
    EXPECT_EQ(entries["img/noise.bin"].method, 0);
    EXPECT_EQ(entries["empty.txt"].method, 0);
    EXPECT_EQ(entries["index.html"].method, 8);
    // Bit 11 marks the name as UTF-8.
    EXPECT_EQ(entries["città.txt"].flags & 0x0800, 0x0800);
}

TEST(ZipPackerTest, AnUnchangedFileHasTheSameEntryBytesWhenAnotherChanges)
{
    QTemporaryDir dir;
    makeContent(dir.filePath("www"));
    ASSERT_EQ(pack(dir.filePath("www"), dir.filePath("before.zip")), "");
    writeFile(dir.filePath("www/img/noise.bin"), noise(7000, 2));
    // Sorts between B.txt and città.txt, so the entries from città.txt on move to later offsets;
    // their own bytes must not change with that.
    writeFile(dir.filePath("www/aaa-new.txt"), "added in front");
    ASSERT_EQ(pack(dir.filePath("www"), dir.filePath("after.zip")), "");

    const auto before = entriesOf(testsupport::readAll(dir.filePath("before.zip")));
    const auto after = entriesOf(testsupport::readAll(dir.filePath("after.zip")));
    ASSERT_EQ(before.size(), 7);
    ASSERT_EQ(after.size(), 8);
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it.key() == "img/noise.bin")
            EXPECT_NE(after[it.key()].bytes, it->bytes);
        else
            EXPECT_EQ(after[it.key()].bytes, it->bytes) << it.key().constData();
    }

    // And the archive unpacks to the folder.
    ZipExtractor extractor;
    bool done = false;
    extractor.addEventListener(ZipExtractor::COMPLETE, &extractor, [&](Event &) { done = true; });
    extractor.extract(dir.filePath("after.zip"), dir.filePath("out"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    // Without QDir::Hidden the walk would miss .hidden and count 7.
    QDirIterator it(dir.filePath("www"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString relative = QDir(dir.filePath("www")).relativeFilePath(it.next());
        EXPECT_EQ(testsupport::readAll(dir.filePath("out/" + relative)), testsupport::readAll(it.filePath()))
            << relative.toStdString();
        ++files;
    }
    EXPECT_EQ(files, 8);
}

TEST(ZipPackerTest, LinksSpecialFilesAndNamesTheExtractionRefusesFailThePacking)
{
    // `make` adds one offending item to the usual content, and `reason` is the whole error text. A
    // backslash is an ordinary character in a file name here, yet the packer has to read it as a
    // separator: `js\app.js` then clashes with the js/app.js that makeContent wrote.
    struct Case {
        const char *name;
        std::function<void(const QString &root)> make;
        const char *reason;
    } cases[] = {
        {"link to a file", [](const QString &root) { QFile::link(root + "/index.html", root + "/link.html"); }, "link in folder: link.html"},
        {"link to a folder", [](const QString &root) { QFile::link("/etc", root + "/js/etc"); }, "link in folder: js/etc"},
        {"named pipe", [](const QString &root) { ::mkfifo(QFile::encodeName(root + "/pipe").constData(), 0600); }, "special file in folder: pipe"},
        {"backslash step out", [](const QString &root) { writeFile(root + "/..\\up.txt", "x"); }, "path leaves the folder: ..\\up.txt"},
        {"drive letter", [](const QString &root) { writeFile(root + "/C:x.txt", "x"); }, "name starts with a drive letter, as a Windows path does: C:x.txt"},
        {"two names, one path", [](const QString &root) { writeFile(root + "/js\\app.js", "x"); }, "two entries of one name in archive: js/app.js"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString root = dir.filePath("www");
        makeContent(root);
        c.make(root);
        // The target exists beforehand, so the loop can see that a failed packing neither replaces
        // it nor leaves another file beside it. The www folder is not listed, as only files are
        // asked for.
        writeFile(dir.filePath("old.zip"), "kept");
        EXPECT_EQ(pack(root, dir.filePath("old.zip")), c.reason) << c.name;
        EXPECT_EQ(testsupport::readAll(dir.filePath("old.zip")), "kept") << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.zip"}) << c.name;
    }
    QTemporaryDir dir;
    EXPECT_EQ(pack(dir.filePath("none"), dir.filePath("a.zip")), "no folder at " + dir.filePath("none"));
}
