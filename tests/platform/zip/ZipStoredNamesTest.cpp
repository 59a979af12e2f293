#include "platform/zip/ZipDirectory.h"
#include "platform/zip/ZipReadSource.h"
#include "platform/zip/ZipStoredNames.h"
#include "support/TestZip.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <vector>

using namespace platform;

namespace {
// The stored names of `archive` as ZipStoredNames reads them beside libzip.
std::optional<std::vector<QByteArray>> storedNames(const QByteArray &archive, QString *error)
{
    QTemporaryFile file;
    if (!file.open() || file.write(archive) != archive.size() || !file.flush()) {
        *error = file.errorString();
        return std::nullopt;
    }
    zip_t *za = ZipReadSource::open(file.handle(), error);
    if (!za)
        return std::nullopt;
    auto names = ZipStoredNames::read(file.handle(), za, error);
    zip_discard(za);
    return names;
}

// `archive`, of one entry and no comment, with a Unicode path field naming
// the entry `path`, version 1, for a name whose checksum is `crc`.
QByteArray withUnicodePath(const QByteArray &archive, const QByteArray &path, quint32 crc)
{
    QByteArray bytes = archive;
    const auto put = [&](qsizetype at, quint64 value, int width) {
        for (int i = 0; i < width; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    QByteArray field("\x75\x70\0\0\x01\0\0\0\0", 9);
    field += path;
    const qsizetype directory = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    const qsizetype nameLength = quint8(bytes[directory + 28]) | quint8(bytes[directory + 29]) << 8;
    bytes.insert(directory + 46 + nameLength, field);
    put(directory + 46 + nameLength + 2, quint64(field.size() - 4), 2);
    put(directory + 46 + nameLength + 5, crc, 4);
    put(directory + 30, quint64(field.size()), 2);
    const qsizetype end = bytes.size() - 22;
    put(end + 12, quint64(end - directory), 4);
    return bytes;
}

quint32 crcOf(const QByteArray &bytes)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}
} // namespace

// The names are read from the same records that the delta's directory reads,
// by rules of their own: any end record libzip may have taken, and an
// entry's Unicode path field where libzip takes it.
TEST(ZipStoredNamesTest, StoredNamesAreReadWhereverLibzipFindsThem)
{
    const QByteArray plain = testsupport::packedZip({{"a.txt", "a"}, {"b/c.txt", "c"}});
    QByteArray nul = testsupport::packedZip({{"evil#name", "x"}});
    nul.replace("evil#name", QByteArray("evil\0name", 9));
    const QByteArray one = testsupport::packedZip({{"plain.txt", "p"}});
    const QByteArray unicode = QStringLiteral("ünï.txt").toUtf8();
    const struct {
        const char *label;
        QByteArray archive;
        std::vector<QByteArray> names;
    } cases[] = {
        {"plain", plain, {"a.txt", "b/c.txt"}},
        {"a NUL in a name", nul, {QByteArray("evil\0name", 9)}},
        {"zip64 end records", testsupport::withZip64End(plain), {"a.txt", "b/c.txt"}},
        {"bytes after the end record", plain + "junk", {"a.txt", "b/c.txt"}},
        {"a Unicode path for the name", withUnicodePath(one, unicode, crcOf("plain.txt")), {unicode}},
        {"a Unicode path for another name", withUnicodePath(one, unicode, crcOf("other.txt")), {"plain.txt"}},
    };
    for (const auto &c : cases) {
        QString error;
        const auto names = storedNames(c.archive, &error);
        ASSERT_TRUE(names) << c.label << ": " << error.toStdString();
        EXPECT_EQ(*names, c.names) << c.label;
    }
}
