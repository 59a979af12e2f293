/*
 * Checks that ZipDirectory finds an archive's directory from its end and turns it into entries
 * that can be looked up by name. The tests go through locate and then parse on bytes in memory, or
 * through read on a file. Refusals are tested by changing single fields of a sound archive and
 * matching part of the error text.
 */
#include "platform/zip/ZipDirectory.h"
#include "support/TestZip.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::ZipDirectory;

namespace {
// Passes the whole archive as the tail to locate, then gives parse just the slice that locate
// found. If locate fails, its error is kept and parse is not called.
std::optional<ZipDirectory> directoryOf(const QByteArray &archive, QString *error)
{
    const auto location = ZipDirectory::locate(archive, quint64(archive.size()), error);
    if (!location)
        return std::nullopt;
    return ZipDirectory::parse(archive.mid(qsizetype(location->offset), qsizetype(location->size)), *location, error);
}

// Writes the value lowest byte first, the order zip records use, over four bytes that must already
// exist.
void put32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}
} // namespace

TEST(ZipDirectoryTest, EntriesTileTheArchiveUpToTheDirectory)
{
    const QByteArray archive = testsupport::packedZip({{"b.txt", "bee"}, {"a/c.txt", QByteArray(1000, 'c')}, {"e", ""}});
    QString error;
    const auto directory = directoryOf(archive, &error);
    ASSERT_TRUE(directory) << error.toStdString();
    const auto &entries = directory->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "b.txt");
    EXPECT_EQ(entries[0].offset, 0u);
    // Each entry's end is the next one's offset, and the last ends where the directory begins, so
    // no gap is left between them.
    EXPECT_EQ(entries[0].end, entries[1].offset);
    EXPECT_EQ(entries[1].size, 1000u);
    EXPECT_EQ(entries[1].compressedSize, 1000u);
    EXPECT_EQ(entries[2].end, directory->location().offset);
    ASSERT_NE(directory->find("a/c.txt"), nullptr);
    EXPECT_EQ(directory->find("a/c.txt")->crc32, entries[1].crc32);
    EXPECT_EQ(directory->find("missing"), nullptr);

    // A file written by libzip, deflated and with a comment-free end, reads the same way.
    QTemporaryDir dir;
    const QString file = dir.filePath("x.zip");
    ASSERT_TRUE(testsupport::writeZip(file, QList<QPair<QString, QByteArray>>{{"x.txt", QByteArray(5000, 'x')}}));
    const auto fromFile = ZipDirectory::read(file, &error);
    ASSERT_TRUE(fromFile) << error.toStdString();
    ASSERT_EQ(fromFile->entries().size(), 1u);
    EXPECT_EQ(fromFile->entries()[0].size, 5000u);
    EXPECT_LT(fromFile->entries()[0].compressedSize, 5000u);
}

TEST(ZipDirectoryTest, UnsoundEndsAndDirectoriesAreRefusedWithAReason)
{
    const QByteArray good = testsupport::packedZip({{"a", "aaaa"}, {"b", "bbbb"}});
    // An end record without a comment is 22 bytes long, so this is where it starts.
    const qsizetype end = good.size() - 22;
    // Searching again one byte after the first match finds the second entry's directory record.
    const qsizetype second = good.indexOf(QByteArray("PK\x01\x02", 4), good.indexOf(QByteArray("PK\x01\x02", 4)) + 1);
    struct Case {
        const char *name;
        QByteArray archive;
        const char *reason;
    };
    QByteArray farDirectory = good;
    // The end record holds the directory's offset at byte 16. Pointing it at the archive's size
    // leaves no room for a directory.
    put32(farDirectory, end + 16, quint32(good.size()));
    QByteArray moreEntries = good;
    // Byte 10 is the low byte of the total entry count, raised here from two to three.
    moreEntries[end + 10] = 3;
    QByteArray overlapping = good;
    put32(overlapping, second + 42, 2); // the second record starts inside the first
    QByteArray notAnEntry = good;
    notAnEntry[second] = 'X';
    const Case cases[] = {
        {"no end record", good.left(end), "no end record"},
        {"junk after the end record", good + "junk", "no end record"},
        {"directory past the end", farDirectory, "outside the archive"},
        {"more entries announced", moreEntries, "entries, not 3"},
        {"overlapping records", overlapping, "overlaps"},
        {"broken entry", notAnEntry, "no directory entry"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(directoryOf(c.archive, &error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name << ": " << error.toStdString();
    }
}
