/*
 * Packs the regular files under a folder into a zip archive and reports its size and SHA-256.
 * pack() lists and checks the names first, then writes for each file a provisional header, the
 * data, and the header again with its real values; the central directory built from the Written
 * records closes the archive. Sorted names, one date and one mode keep listing order, file times
 * and permissions out of the result. Errors come back as text, and the archive's name is taken
 * over only at commit().
 */
#include "platform/zip/ZipPacker.h"

#include "platform/crypto/Sha256.h"
#include "platform/zip/ZipEntryNames.h"
#include "platform/zip/ZipFields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

namespace {

constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr quint16 kUtf8Name = 0x0800;
// 1980-01-01 00:00:00, the first time the format can hold.
constexpr quint16 kDosTime = 0;
// Day in the low five bits, month from bit 5, years since 1980 from bit 9: month 1 and day 1 of
// year 0 give 33.
constexpr quint16 kDosDate = (1 << 5) | 1;
// Made on Unix (so the mode below is read), format version 2.0.
constexpr quint16 kMadeBy = (3 << 8) | 20;
constexpr quint32 kFileMode = 0100644;
// One below 0xFFFFFFFF, the value the format reserves to point to a Zip64 record, which is not
// written here.
constexpr qint64 kMaxField = 0xFFFFFFFE;
constexpr int kMaxEntries = 0xFFFF;
constexpr qint64 kBlock = 256 * 1024;

struct Source {
    QByteArray name; // UTF-8, '/'-separated
    QString file;
};

struct Written {
    QByteArray name;
    quint16 method;
    quint32 crc;
    quint32 compressedSize;
    quint32 size;
    quint32 offset;
};

bool isAscii(const QByteArray &name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
}

// Versions are counted in tenths: deflated data needs 2.0, stored data 1.0.
quint16 versionNeeded(quint16 method)
{
    return method == kDeflated ? 20 : 10;
}

// The fields that an entry's local header and its directory entry share,
// from the version needed to the name's length.
void putSharedFields(QByteArray &out, const Written &entry)
{
    ZipFields::put16(out, versionNeeded(entry.method));
    // The flag tells readers to take the name as UTF-8; plain ASCII reads the same without it.
    ZipFields::put16(out, isAscii(entry.name) ? 0 : kUtf8Name);
    ZipFields::put16(out, entry.method);
    ZipFields::put16(out, kDosTime);
    ZipFields::put16(out, kDosDate);
    ZipFields::put32(out, entry.crc);
    ZipFields::put32(out, entry.compressedSize);
    ZipFields::put32(out, entry.size);
    ZipFields::put16(out, quint16(entry.name.size()));
}

QByteArray localHeader(const Written &entry)
{
    QByteArray out;
    ZipFields::put32(out, ZipFields::LOCAL_HEADER_SIGNATURE);
    putSharedFields(out, entry);
    // The length of the extra field, the last field before the name.
    ZipFields::put16(out, 0);
    return out + entry.name;
}

QByteArray centralHeader(const Written &entry)
{
    QByteArray out;
    ZipFields::put32(out, ZipFields::ENTRY_SIGNATURE);
    ZipFields::put16(out, kMadeBy);
    putSharedFields(out, entry);
    ZipFields::put16(out, 0); // extra field
    ZipFields::put16(out, 0); // comment
    ZipFields::put16(out, 0); // disk
    ZipFields::put16(out, 0); // internal attributes
    // The upper 16 bits hold the Unix mode: 0100644 gives 0x81A40000, which typeRefusal() in the
    // extractor shifts back down and accepts as a regular file.
    ZipFields::put32(out, kFileMode << 16);
    ZipFields::put32(out, entry.offset);
    return out + entry.name;
}

// The files under `root`, sorted by their names' bytes; the error text in
// `error` for a link, a special file, or a name the extraction refuses.
std::vector<Source> listFiles(const QString &root, const QString &skip, QString &error)
{
    std::vector<Source> files;
    ZipEntryNames names;
    // Folders still to be listed, relative to the root and ending in "/"; the root is the empty
    // text, so a name is simply prefix plus file name.
    std::vector<QString> folders{QString()};
    while (!folders.empty() && error.isEmpty()) {
        const QString relative = folders.back();
        folders.pop_back();
        const QFileInfoList entries =
            QDir(root + QLatin1Char('/') + relative)
                .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
        for (const QFileInfo &info : entries) {
            const QString name = relative + info.fileName();
            // Tested first because isDir() and isFile() follow a link and would describe its
            // target.
            if (info.isSymLink()) {
                error = QStringLiteral("link in folder: ") + name;
            } else if (info.isDir()) {
                folders.push_back(name + QLatin1Char('/'));
            } else if (!info.isFile()) {
                error = QStringLiteral("special file in folder: ") + name;
            } else if (info.absoluteFilePath() != skip) {
                // Only files reach this point, so an empty folder gets no entry. check() reads
                // backslashes as separators: a file named "a\b" clashes with a file "b" in folder
                // "a".
                error = names.check(name).refusal;
                files.push_back({name.toUtf8(), info.filePath()});
            }
            if (!error.isEmpty())
                break;
        }
    }
    // The folders were listed unsorted, so the order is fixed here.
    std::sort(files.begin(), files.end(), [](const Source &a, const Source &b) { return a.name < b.name; });
    return files;
}

// Writes one file's data at the end of `out`: deflated, or stored when
// deflating does not make it smaller. Fills in the sizes, checksum and method.
std::optional<QString> writeData(QSaveFile &out, const Source &source, Written &entry)
{
    QFile in(source.file);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(source.file, in.errorString());
    const qint64 size = in.size();
    if (size > kMaxField)
        return QStringLiteral("file too large for the archive: ") + source.file;
    const qint64 start = out.pos();
    z_stream z{};
    // Negative window bits give raw deflate data without the zlib header and trailer, as zip
    // entries require.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QStringLiteral("cannot start deflating");
    std::unique_ptr<z_stream, int (*)(z_stream *)> guard(&z, deflateEnd);
    QByteArray block(kBlock, Qt::Uninitialized);
    QByteArray packed(kBlock, Qt::Uninitialized);
    uLong crc = crc32(0, nullptr, 0);
    qint64 read = 0;
    qint64 compressed = 0;
    // The read that returns 0 bytes makes one more round, in which Z_FINISH flushes what deflate
    // still holds.
    for (bool last = false; !last;) {
        const qint64 n = in.read(block.data(), kBlock);
        if (n < 0)
            return QStringLiteral("cannot read %1: %2").arg(source.file, in.errorString());
        last = n == 0;
        read += n;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(block.constData()), uInt(n));
        z.next_in = reinterpret_cast<Bytef *>(block.data());
        z.avail_in = uInt(n);
        int status = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef *>(packed.data());
            z.avail_out = uInt(packed.size());
            status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            // For a file of 600000 bytes, two full blocks of 262144 are written (524288 in all); a
            // third of 80000 would reach 604288 and is not. The sum never shrinks, so nothing
            // after it is written either.
            const qint64 produced = packed.size() - qint64(z.avail_out);
            // Once the deflated data is no smaller than the file, the file is
            // stored over what was written of it.
            if (compressed + produced < size && out.write(packed.constData(), produced) != produced)
                return QStringLiteral("cannot write the archive: ") + out.errorString();
            compressed += produced;
        } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
    }
    if (read != size)
        return QStringLiteral("file changed while it was packed: ") + source.file;
    entry.crc = quint32(crc);
    entry.size = quint32(size);
    // An empty file is stored, as even its deflated form takes some bytes.
    if (compressed < size) {
        entry.method = kDeflated;
        entry.compressedSize = quint32(compressed);
        return std::nullopt;
    }
    entry.method = kStored;
    entry.compressedSize = quint32(size);
    // What was written of the deflated data is shorter than the file, so storing from the same
    // start covers it completely.
    if (!out.seek(start) || !in.seek(0))
        return QStringLiteral("cannot store %1").arg(source.file);
    uLong again = crc32(0, nullptr, 0);
    for (qint64 left = size; left > 0;) {
        const qint64 n = in.read(block.data(), std::min(left, kBlock));
        if (n <= 0)
            return QStringLiteral("file changed while it was packed: ") + source.file;
        again = crc32(again, reinterpret_cast<const Bytef *>(block.constData()), uInt(n));
        if (out.write(block.constData(), n) != n)
            return QStringLiteral("cannot write the archive: ") + out.errorString();
        left -= n;
    }
    // The checksum comes from the first pass, so the bytes stored by the second must match it.
    if (again != crc)
        return QStringLiteral("file changed while it was packed: ") + source.file;
    return std::nullopt;
}

} // namespace

QString ZipPacker::pack(const QString &folder, const QString &archive, Packed &packed)
{
    packed = {};
    const QFileInfo root(folder);
    if (!root.isDir())
        return QStringLiteral("no folder at ") + folder;
    QString error;
    const std::vector<Source> files = listFiles(root.absoluteFilePath(), QFileInfo(archive).absoluteFilePath(), error);
    if (!error.isEmpty())
        return error;
    if (files.size() > size_t(kMaxEntries))
        return QStringLiteral("more than %1 files").arg(kMaxEntries);

    // Writes go to a temporary file; a return before commit() discards it and leaves an existing
    // archive as it was.
    QSaveFile out(archive);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(archive, out.errorString());
    std::vector<Written> written;
    for (const Source &source : files) {
        // The offset fits 32 bits because the end of the entry before was checked against
        // kMaxField.
        Written entry{source.name, kStored, 0, 0, 0, quint32(out.pos())};
        // The header is written again once the sizes are known.
        const QByteArray placeholder = localHeader(entry);
        if (out.write(placeholder) != placeholder.size())
            return QStringLiteral("cannot write %1: %2").arg(archive, out.errorString());
        if (const auto failed = writeData(out, source, entry))
            return *failed;
        const qint64 end = out.pos();
        if (end > kMaxField)
            return QStringLiteral("archive larger than 4 GiB");
        // Only fixed-width fields have changed, so the new header covers the placeholder exactly;
        // the last seek returns to the end for the next entry.
        if (!out.seek(entry.offset) || out.write(localHeader(entry)) != placeholder.size() || !out.seek(end))
            return QStringLiteral("cannot write %1: %2").arg(archive, out.errorString());
        written.push_back(entry);
        packed.bytes += entry.size;
    }
    QByteArray directory;
    for (const Written &entry : written)
        directory += centralHeader(entry);
    const qint64 directoryOffset = out.pos();
    QByteArray end;
    ZipFields::put32(end, ZipFields::END_SIGNATURE);
    // Both disk numbers are 0 for an archive in one piece, and the entry count is therefore given
    // twice, for this disk and in total.
    ZipFields::put16(end, 0);
    ZipFields::put16(end, 0);
    ZipFields::put16(end, quint16(written.size()));
    ZipFields::put16(end, quint16(written.size()));
    ZipFields::put32(end, quint32(directory.size()));
    ZipFields::put32(end, quint32(directoryOffset));
    ZipFields::put16(end, 0);
    directory += end;
    if (directoryOffset + directory.size() > kMaxField || out.write(directory) != directory.size() || !out.commit())
        return QStringLiteral("cannot write %1: %2").arg(archive, out.errorString());
    packed.files = qint64(written.size());
    // Size and checksum are taken from the committed file itself, so they describe what is on
    // disk.
    packed.archiveBytes = QFileInfo(archive).size();
    packed.sha256 = Sha256::ofFile(archive);
    if (packed.sha256.isEmpty())
        return QStringLiteral("cannot read ") + archive;
    return {};
}

} // namespace platform
