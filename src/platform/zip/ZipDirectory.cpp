#include "platform/zip/ZipDirectory.h"

#include <QFile>

#include <algorithm>

namespace platform {

namespace {

constexpr quint32 END_SIGNATURE = 0x06054b50;
constexpr quint32 ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
constexpr quint32 ZIP64_END_SIGNATURE = 0x06064b50;
constexpr quint32 ENTRY_SIGNATURE = 0x02014b50;
constexpr qsizetype END_SIZE = 22;
constexpr qsizetype ZIP64_LOCATOR_SIZE = 20;
constexpr qsizetype ZIP64_END_SIZE = 56;
constexpr qsizetype ENTRY_SIZE = 46;
constexpr qsizetype LOCAL_HEADER_SIZE = 30;

// Little-endian fields of `bytes` at `at`; the caller checks the length.
quint64 field(const QByteArray &bytes, qsizetype at, int width)
{
    quint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Reads the zip64 form of the end record, which the locator before the end
// record names; false when it is not among the tail's bytes or not sound.
bool readZip64End(const QByteArray &tail, qsizetype end, quint64 archiveSize, ZipDirectory::Location &location,
                  QString *error)
{
    const qsizetype locator = end - ZIP64_LOCATOR_SIZE;
    if (locator < 0 || field(tail, locator, 4) != ZIP64_LOCATOR_SIGNATURE)
        return fail(error, QStringLiteral("the end record asks for a zip64 record that is not there"));
    const quint64 at = field(tail, locator + 8, 8);
    const quint64 tailStart = archiveSize - quint64(tail.size());
    if (at < tailStart || at + ZIP64_END_SIZE > archiveSize - quint64(tail.size() - locator))
        return fail(error, QStringLiteral("the zip64 end record lies outside the archive's end"));
    const qsizetype record = qsizetype(at - tailStart);
    if (field(tail, record, 4) != ZIP64_END_SIGNATURE)
        return fail(error, QStringLiteral("no zip64 end record where its locator says"));
    location.entries = field(tail, record + 32, 8);
    location.size = field(tail, record + 40, 8);
    location.offset = field(tail, record + 48, 8);
    return true;
}

// The zip64 extra field of a directory entry fills in the sizes and the
// offset that the entry marks as too large for their fields.
bool readZip64Extra(const QByteArray &extra, ZipDirectory::Entry &entry, bool size, bool compressed, bool offset)
{
    qsizetype at = 0;
    while (at + 4 <= extra.size()) {
        const quint64 id = field(extra, at, 2);
        const qsizetype length = qsizetype(field(extra, at + 2, 2));
        if (at + 4 + length > extra.size())
            return false;
        if (id == 0x0001) {
            qsizetype p = at + 4;
            for (auto [wanted, target] : {std::pair{size, &entry.size}, std::pair{compressed, &entry.compressedSize},
                                          std::pair{offset, &entry.offset}}) {
                if (!wanted)
                    continue;
                if (p + 8 > at + 4 + length)
                    return false;
                *target = field(extra, p, 8);
                p += 8;
            }
            return true;
        }
        at += 4 + length;
    }
    return !(size || compressed || offset);
}

} // namespace

std::optional<ZipDirectory::Location> ZipDirectory::locate(const QByteArray &tail, quint64 archiveSize, QString *error)
{
    if (quint64(tail.size()) > archiveSize) {
        fail(error, QStringLiteral("the end holds more bytes than the archive"));
        return std::nullopt;
    }
    // The end record is the last one whose comment runs exactly to the end.
    for (qsizetype end = tail.size() - END_SIZE; end >= 0 && tail.size() - end <= END_SIZE + 0xFFFF; --end) {
        if (field(tail, end, 4) != END_SIGNATURE || qsizetype(field(tail, end + 20, 2)) != tail.size() - end - END_SIZE)
            continue;
        Location location;
        location.archiveSize = archiveSize;
        location.entries = field(tail, end + 10, 2);
        location.size = field(tail, end + 12, 4);
        location.offset = field(tail, end + 16, 4);
        const bool zip64 = location.entries == 0xFFFF || location.size == 0xFFFFFFFF || location.offset == 0xFFFFFFFF;
        if (zip64 && !readZip64End(tail, end, archiveSize, location, error))
            return std::nullopt;
        if (field(tail, end + 4, 2) != 0 || field(tail, end + 6, 2) != 0) {
            fail(error, QStringLiteral("the archive spans several disks"));
            return std::nullopt;
        }
        const quint64 endStart = archiveSize - quint64(tail.size() - end);
        if (location.offset > endStart || location.size > endStart - location.offset) {
            fail(error, QStringLiteral("the central directory lies outside the archive"));
            return std::nullopt;
        }
        return location;
    }
    fail(error, QStringLiteral("no end record of a zip archive"));
    return std::nullopt;
}

std::optional<ZipDirectory> ZipDirectory::parse(const QByteArray &bytes, const Location &location, QString *error)
{
    if (quint64(bytes.size()) != location.size) {
        fail(error, QStringLiteral("the central directory holds %1 bytes, not %2").arg(bytes.size()).arg(location.size));
        return std::nullopt;
    }
    ZipDirectory directory;
    directory.m_location = location;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (at + ENTRY_SIZE > bytes.size() || field(bytes, at, 4) != ENTRY_SIGNATURE) {
            fail(error, QStringLiteral("no directory entry at byte %1 of the central directory").arg(at));
            return std::nullopt;
        }
        const qsizetype nameLength = qsizetype(field(bytes, at + 28, 2));
        const qsizetype extraLength = qsizetype(field(bytes, at + 30, 2));
        const qsizetype commentLength = qsizetype(field(bytes, at + 32, 2));
        if (at + ENTRY_SIZE + nameLength + extraLength + commentLength > bytes.size()) {
            fail(error, QStringLiteral("a directory entry runs past the central directory"));
            return std::nullopt;
        }
        Entry entry;
        entry.method = quint16(field(bytes, at + 10, 2));
        entry.crc32 = quint32(field(bytes, at + 16, 4));
        entry.compressedSize = field(bytes, at + 20, 4);
        entry.size = field(bytes, at + 24, 4);
        entry.offset = field(bytes, at + 42, 4);
        entry.name = bytes.mid(at + ENTRY_SIZE, nameLength);
        const QByteArray extra = bytes.mid(at + ENTRY_SIZE + nameLength, extraLength);
        if (!readZip64Extra(extra, entry, entry.size == 0xFFFFFFFF, entry.compressedSize == 0xFFFFFFFF,
                            entry.offset == 0xFFFFFFFF)) {
            fail(error, QStringLiteral("the zip64 sizes of %1 do not parse").arg(QString::fromUtf8(entry.name)));
            return std::nullopt;
        }
        directory.m_entries.push_back(std::move(entry));
        at += ENTRY_SIZE + nameLength + extraLength + commentLength;
    }
    if (directory.m_entries.size() != location.entries) {
        fail(error, QStringLiteral("the central directory holds %1 entries, not %2")
                        .arg(directory.m_entries.size())
                        .arg(location.entries));
        return std::nullopt;
    }
    auto &entries = directory.m_entries;
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.offset < b.offset; });
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry &entry = entries[i];
        entry.end = i + 1 < entries.size() ? entries[i + 1].offset : location.offset;
        // Each record holds at least its header, its name and its data.
        if (entry.end < entry.offset
            || entry.end - entry.offset < quint64(LOCAL_HEADER_SIZE + entry.name.size()) + entry.compressedSize) {
            fail(error, QStringLiteral("the record of %1 overlaps the next one").arg(QString::fromUtf8(entry.name)));
            return std::nullopt;
        }
        if (!directory.m_byName.contains(entry.name))
            directory.m_byName.insert(entry.name, i);
    }
    return directory;
}

std::optional<ZipDirectory> ZipDirectory::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, file.errorString());
        return std::nullopt;
    }
    const quint64 size = quint64(file.size());
    const qint64 tailLength = qint64(std::min<quint64>(size, MAX_END_BYTES));
    if (!file.seek(qint64(size) - tailLength)) {
        fail(error, file.errorString());
        return std::nullopt;
    }
    const std::optional<Location> location = locate(file.read(tailLength), size, error);
    if (!location)
        return std::nullopt;
    if (!file.seek(qint64(location->offset))) {
        fail(error, file.errorString());
        return std::nullopt;
    }
    return parse(file.read(qint64(location->size)), *location, error);
}

const ZipDirectory::Entry *ZipDirectory::find(const QByteArray &name) const
{
    const auto it = m_byName.constFind(name);
    return it == m_byName.constEnd() ? nullptr : &m_entries[*it];
}

} // namespace platform
