#include "platform/zip/ZipStoredNames.h"

#include "platform/files/Files.h"
#include "platform/zip/ZipDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

namespace {

// The end record with the largest comment and a zip64 locator before it.
constexpr qint64 kTailLength = ZipDirectory::END_RECORD_BYTES + 0xffff + 20;
constexpr quint16 kUnicodePathField = 0x7075;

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

struct Stored {
    QByteArray name;
    std::optional<QByteArray> unicodePath;
};

// The entries of the directory, as many as it announces from its start, or
// none when it is not one.
std::optional<std::vector<Stored>> entriesOf(int fd, const ZipDirectory::Location &directory, quint64 size)
{
    // Each entry takes at least its fixed part: a count beyond that is false.
    if (directory.entries > directory.size / quint64(ZipDirectory::MIN_ENTRY_BYTES))
        return std::nullopt;
    const auto bytes = readAt(fd, directory.offset, directory.size, size);
    if (!bytes)
        return std::nullopt;
    std::vector<Stored> entries;
    entries.reserve(size_t(directory.entries));
    qsizetype at = 0;
    for (quint64 i = 0; i < directory.entries; ++i) {
        std::optional<ZipDirectory::Record> record = ZipDirectory::recordAt(*bytes, at, nullptr);
        if (!record)
            return std::nullopt;
        Stored stored{std::move(record->entry.name), std::nullopt};
        // Version 1, the checksum of the name, then the name in UTF-8.
        for (const ZipDirectory::ExtraField &field : ZipDirectory::extraFields(record->extra, nullptr)) {
            if (field.id == kUnicodePathField && field.data.size() > 5 && field.data[0] == 1)
                stored.unicodePath = field.data.mid(5);
        }
        entries.push_back(std::move(stored));
        at += record->length;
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
    // The zip64 records are read wherever in the file their locator says:
    // what libzip reads has the last word.
    const ZipDirectory::Fetch fetch = [&](quint64 offset, quint64 length, quint64) {
        return readAt(fd, offset, length, size);
    };
    // The end record lies in the last bytes, behind at most a comment; the
    // one libzip took is found by trying each, the last first.
    const quint64 tailLength = std::min<quint64>(size, quint64(kTailLength));
    const auto tail = readAt(fd, size - tailLength, tailLength, size);
    if (tail) {
        for (qsizetype at = tail->lastIndexOf("PK\x05\x06"); at >= 0; at = at > 0 ? tail->lastIndexOf("PK\x05\x06", at - 1) : -1) {
            if (tail->size() - at < ZipDirectory::END_RECORD_BYTES)
                continue;
            const quint64 end = size - tailLength + quint64(at);
            const auto directory =
                ZipDirectory::fromEndRecord(tail->mid(at, ZipDirectory::END_RECORD_BYTES), end, size, fetch, nullptr);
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
