#include "platform/zip/ZipStoredNames.h"

#include "platform/files/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr qint64 kEndLength = 22;       // end of central directory record
constexpr qint64 kLocatorLength = 20;   // zip64 end of central directory locator
constexpr qint64 kEnd64Length = 56;     // zip64 end of central directory record
constexpr qint64 kEntryLength = 46;     // central directory file header
constexpr qint64 kMaxComment = 0xffff;
constexpr quint16 kUnicodePathField = 0x7075;

quint64 little(const char *at, int bytes)
{
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(at[i]);
    return value;
}

// `length` bytes of `fd` from `offset`, or none when they are not all there.
std::optional<QByteArray> readAt(int fd, quint64 offset, quint64 length, quint64 size)
{
    if (offset > size || length > size - offset)
        return std::nullopt;
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(offset + quint64(done)));
        if (n <= 0)
            return std::nullopt;
        done += n;
    }
    return bytes;
}

struct Directory {
    quint64 entries = 0;
    quint64 size = 0;
    quint64 offset = 0;
};

// The directory that the end record at `end` (an offset in the file)
// announces, through its zip64 record where it has one.
std::optional<Directory> directoryOf(int fd, const QByteArray &record, quint64 end, quint64 size)
{
    const char *r = record.constData();
    Directory directory{little(r + 10, 2), little(r + 12, 4), little(r + 16, 4)};
    if (directory.entries != 0xffff && directory.size != 0xffffffff && directory.offset != 0xffffffff)
        return directory;
    if (end < quint64(kLocatorLength))
        return std::nullopt;
    const auto locator = readAt(fd, end - quint64(kLocatorLength), quint64(kLocatorLength), size);
    if (!locator || !locator->startsWith("PK\x06\x07"))
        return std::nullopt;
    const auto end64 = readAt(fd, little(locator->constData() + 8, 8), quint64(kEnd64Length), size);
    if (!end64 || !end64->startsWith("PK\x06\x06"))
        return std::nullopt;
    const char *e = end64->constData();
    return Directory{little(e + 32, 8), little(e + 40, 8), little(e + 48, 8)};
}

struct Stored {
    QByteArray name;
    std::optional<QByteArray> unicodePath;
};

// The entries of the directory, or none when it is not one.
std::optional<std::vector<Stored>> entriesOf(int fd, const Directory &directory, quint64 size)
{
    // Each entry takes at least its fixed part: a count beyond that is false.
    if (directory.entries > directory.size / quint64(kEntryLength))
        return std::nullopt;
    const auto bytes = readAt(fd, directory.offset, directory.size, size);
    if (!bytes)
        return std::nullopt;
    std::vector<Stored> entries;
    entries.reserve(size_t(directory.entries));
    qint64 at = 0;
    for (quint64 i = 0; i < directory.entries; ++i) {
        if (bytes->size() - at < kEntryLength || !bytes->mid(at, 4).startsWith("PK\x01\x02"))
            return std::nullopt;
        const char *e = bytes->constData() + at;
        const qint64 nameLength = qint64(little(e + 28, 2));
        const qint64 extraLength = qint64(little(e + 30, 2));
        const qint64 commentLength = qint64(little(e + 32, 2));
        if (bytes->size() - at - kEntryLength < nameLength + extraLength + commentLength)
            return std::nullopt;
        Stored stored{bytes->mid(at + kEntryLength, nameLength), std::nullopt};
        // Extra fields: an id and a length, then that many bytes each.
        const char *extra = e + kEntryLength + nameLength;
        for (qint64 x = 0; x + 4 <= extraLength;) {
            const quint16 id = quint16(little(extra + x, 2));
            const qint64 length = qint64(little(extra + x + 2, 2));
            if (x + 4 + length > extraLength)
                break;
            // Version 1, the checksum of the name, then the name in UTF-8.
            if (id == kUnicodePathField && length > 5 && extra[x + 4] == 1)
                stored.unicodePath = QByteArray(extra + x + 9, length - 5);
            x += 4 + length;
        }
        entries.push_back(std::move(stored));
        at += kEntryLength + nameLength + extraLength + commentLength;
    }
    return entries;
}

// How libzip hands out a stored name: each NUL byte a space.
QByteArray asLibzipReads(QByteArray name)
{
    return name.replace('\0', ' ');
}

// The stored names that `archive` reads as it does, or none.
std::optional<std::vector<QByteArray>> matched(const std::vector<Stored> &entries, zip_t *archive)
{
    if (zip_int64_t(entries.size()) != zip_get_num_entries(archive, 0))
        return std::nullopt;
    std::vector<QByteArray> names;
    names.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const char *raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw)
            return std::nullopt;
        const QByteArray read(raw);
        if (entries[i].unicodePath && asLibzipReads(*entries[i].unicodePath) == read)
            names.push_back(*entries[i].unicodePath);
        else if (asLibzipReads(entries[i].name) == read)
            names.push_back(entries[i].name);
        else
            return std::nullopt;
    }
    return names;
}

} // namespace

std::optional<std::vector<QByteArray>> ZipStoredNames::read(int fd, zip_t *archive, QString *error)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        *error = Files::systemError();
        return std::nullopt;
    }
    const quint64 size = quint64(info.st_size);
    // The end record lies in the last bytes, behind at most a comment; the
    // one libzip took is found by trying each, the last first.
    const quint64 tailLength = std::min<quint64>(size, quint64(kEndLength + kMaxComment + kLocatorLength));
    const auto tail = readAt(fd, size - tailLength, tailLength, size);
    if (tail) {
        for (qsizetype at = tail->lastIndexOf("PK\x05\x06"); at >= 0; at = at > 0 ? tail->lastIndexOf("PK\x05\x06", at - 1) : -1) {
            if (tail->size() - at < kEndLength)
                continue;
            const quint64 end = size - tailLength + quint64(at);
            const auto directory = directoryOf(fd, tail->mid(at, kEndLength), end, size);
            if (!directory)
                continue;
            const auto entries = entriesOf(fd, *directory, size);
            if (!entries)
                continue;
            if (auto names = matched(*entries, archive))
                return names;
        }
    }
    *error = QStringLiteral("the archive's central directory cannot be read consistently");
    return std::nullopt;
}

} // namespace platform
