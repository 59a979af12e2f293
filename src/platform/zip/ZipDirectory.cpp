/*
 * Reads a zip archive's list of entries from its last bytes, without unpacking anything. For a
 * file, read ties the steps together: locate finds the end record in the tail, fromEndRecord takes
 * the directory's place from it or from the zip64 record, and parse walks the directory with
 * recordAt, fills in zip64 values and works out where each entry's record ends. A caller with
 * bytes from elsewhere calls locate and then parse, handing over the Location. Bad input gives
 * nullopt, with the reason in error.
 */
#include "platform/zip/ZipDirectory.h"

#include "platform/zip/ZipFields.h"

#include <QFile>

#include <algorithm>

namespace platform {

namespace {

constexpr quint64 ZIP64_LOCATOR_SIZE = 20;
constexpr quint64 ZIP64_END_SIZE = 56;
constexpr quint16 ZIP64_EXTRA_FIELD = 0x0001;
constexpr qsizetype LOCAL_HEADER_SIZE = 30;

// A null `error` is allowed; the reason is then dropped.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// The zip64 extra field of a directory entry fills in the sizes and the
// offset that the entry marks as too large for their fields.
bool readZip64Extra(const QByteArray &extra, ZipDirectory::Entry &entry, bool size, bool compressed, bool offset)
{
    bool whole = true;
    const std::vector<ZipDirectory::ExtraField> fields = ZipDirectory::extraFields(extra, &whole);
    const auto zip64 = std::find_if(fields.begin(), fields.end(),
                                    [](const ZipDirectory::ExtraField &f) { return f.id == ZIP64_EXTRA_FIELD; });
    // Without a zip64 field the entry passes only if its extra data parsed to the end and none of
    // its values was marked as too large.
    if (zip64 == fields.end())
        return whole && !(size || compressed || offset);
    qsizetype p = 0;
    // The field holds just the marked values, packed in this order. With size and offset marked
    // but not the compressed size, size is read at byte 0 and offset at byte 8.
    for (auto [wanted, target] : {std::pair{size, &entry.size}, std::pair{compressed, &entry.compressedSize},
                                  std::pair{offset, &entry.offset}}) {
        if (!wanted)
            continue;
        if (p + 8 > zip64->data.size())
            return false;
        *target = ZipFields::read(zip64->data, p, 8);
        p += 8;
    }
    return true;
}

} // namespace

std::optional<ZipDirectory::Location> ZipDirectory::locate(const QByteArray &tail, quint64 archiveSize, QString *error)
{
    // Keeps the subtraction for tailStart below from wrapping around.
    if (quint64(tail.size()) > archiveSize) {
        fail(error, QStringLiteral("the end holds more bytes than the archive"));
        return std::nullopt;
    }
    // The zip64 records are read from the tail too, before the end record.
    const quint64 tailStart = archiveSize - quint64(tail.size());
    // Takes offsets counted from the archive's start and answers only from bytes inside the tail
    // that end at or before `before`.
    const Fetch fromTail = [&](quint64 offset, quint64 length, quint64 before) -> std::optional<QByteArray> {
        // The length is compared with what is left after `offset`, as the sum of two 64-bit values
        // from the archive could wrap; the test before it keeps that difference from going
        // negative.
        if (offset < tailStart || offset > before || length > before - offset)
            return std::nullopt;
        return tail.mid(qsizetype(offset - tailStart), qsizetype(length));
    };
    // The end record is the last one whose comment runs exactly to the end.
    for (qsizetype end = tail.size() - END_RECORD_BYTES; end >= 0 && tail.size() - end <= END_RECORD_BYTES + 0xFFFF;
         --end) {
        // A signature that merely occurs inside the comment is passed over unless its own length
        // field fits as well. With 122 bytes from the candidate to the end of the tail and a
        // 22-byte record, the comment length must be 100.
        if (ZipFields::read(tail, end, 4) != ZipFields::END_SIGNATURE
            || qsizetype(ZipFields::read(tail, end + 20, 2)) != tail.size() - end - END_RECORD_BYTES)
            continue;
        const quint64 endStart = tailStart + quint64(end);
        std::optional<Location> location =
            fromEndRecord(tail.mid(end, END_RECORD_BYTES), endStart, archiveSize, fromTail, error);
        if (!location)
            return std::nullopt;
        // The record's own disk number and the disk where the directory starts; both are 0 in an
        // archive of one piece.
        if (ZipFields::read(tail, end + 4, 2) != 0 || ZipFields::read(tail, end + 6, 2) != 0) {
            fail(error, QStringLiteral("the archive spans several disks"));
            return std::nullopt;
        }
        // Compared by subtraction, so that a huge offset plus size cannot wrap. With the end
        // record at 1000, offset 900 and size 200 fail, since only 100 bytes are left.
        if (location->offset > endStart || location->size > endStart - location->offset) {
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
    // Also catches a file read that returned fewer bytes than asked for.
    if (quint64(bytes.size()) != location.size) {
        fail(error, QStringLiteral("the central directory holds %1 bytes, not %2").arg(bytes.size()).arg(location.size));
        return std::nullopt;
    }
    ZipDirectory directory;
    directory.m_location = location;
    for (qsizetype at = 0; at < bytes.size();) {
        std::optional<Record> record = recordAt(bytes, at, error);
        if (!record)
            return std::nullopt;
        Entry &entry = record->entry;
        // The 32-bit fields hold 0xFFFFFFFF where the real value is in the zip64 extra field,
        // which overwrites them here, before sorting and range checks use them.
        if (!readZip64Extra(record->extra, entry, entry.size == 0xFFFFFFFF, entry.compressedSize == 0xFFFFFFFF,
                            entry.offset == 0xFFFFFFFF)) {
            fail(error, QStringLiteral("the zip64 sizes of %1 do not parse").arg(QString::fromUtf8(entry.name)));
            return std::nullopt;
        }
        // Moves only the entry out of the record; its length is still needed for the step to the
        // next one.
        directory.m_entries.push_back(std::move(entry));
        at += record->length;
    }
    if (directory.m_entries.size() != location.entries) {
        fail(error, QStringLiteral("the central directory holds %1 entries, not %2")
                        .arg(directory.m_entries.size())
                        .arg(location.entries));
        return std::nullopt;
    }
    auto &entries = directory.m_entries;
    // The directory may list entries in another order than their data lies in, and each record's
    // end is taken from its neighbour by offset.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.offset < b.offset; });
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry &entry = entries[i];
        // With offsets 0 and 100 and the directory at 250, the records end at 100 and 250. The
        // first, with a 5-byte name and 60 compressed bytes, needs 30 + 5 + 60 = 95 of its 100
        // bytes and passes. Two entries sharing an offset fail, as the earlier one gets no room.
        entry.end = i + 1 < entries.size() ? entries[i + 1].offset : location.offset;
        // Each record holds at least its header, its name and its data.
        if (entry.end < entry.offset
            || entry.end - entry.offset < quint64(LOCAL_HEADER_SIZE + entry.name.size()) + entry.compressedSize) {
            fail(error, QStringLiteral("the record of %1 overlaps the next one").arg(QString::fromUtf8(entry.name)));
            return std::nullopt;
        }
        // Of entries with the same name, the one with the lowest offset is found by name; the
        // others stay in the list. The index is valid because the sort is done.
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
    // An archive shorter than the largest end record is read whole.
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
    // Points into m_entries, so it must not be used after the directory is gone.
    return it == m_byName.constEnd() ? nullptr : &m_entries[*it];
}

std::optional<ZipDirectory::Location> ZipDirectory::fromEndRecord(const QByteArray &record, quint64 end,
                                                                 quint64 archiveSize, const Fetch &fetch, QString *error)
{
    Location location;
    location.archiveSize = archiveSize;
    location.entries = ZipFields::read(record, 10, 2);
    location.size = ZipFields::read(record, 12, 4);
    location.offset = ZipFields::read(record, 16, 4);
    // One field at its maximum is enough to send the search to the zip64 record: an entry count of
    // 0xFFFF does so even when size and offset fit.
    if (location.entries != 0xFFFF && location.size != 0xFFFFFFFF && location.offset != 0xFFFFFFFF)
        return location;
    // The locator lies right before the end record, the zip64 end record
    // before the locator, where the locator says.
    const std::optional<QByteArray> locator =
        end < ZIP64_LOCATOR_SIZE ? std::nullopt : fetch(end - ZIP64_LOCATOR_SIZE, ZIP64_LOCATOR_SIZE, end);
    if (!locator || ZipFields::read(*locator, 0, 4) != ZipFields::ZIP64_LOCATOR_SIGNATURE) {
        fail(error, QStringLiteral("the end record asks for a zip64 record that is not there"));
        return std::nullopt;
    }
    // The locator gives the record's offset from the archive's start; the record must end no later
    // than the locator begins.
    const std::optional<QByteArray> end64 =
        fetch(ZipFields::read(*locator, 8, 8), ZIP64_END_SIZE, end - ZIP64_LOCATOR_SIZE);
    if (!end64) {
        fail(error, QStringLiteral("the zip64 end record lies outside the archive's end"));
        return std::nullopt;
    }
    if (ZipFields::read(*end64, 0, 4) != ZipFields::ZIP64_END_SIGNATURE) {
        fail(error, QStringLiteral("no zip64 end record where its locator says"));
        return std::nullopt;
    }
    // All three values are replaced, including those that did fit the plain end record.
    location.entries = ZipFields::read(*end64, 32, 8);
    location.size = ZipFields::read(*end64, 40, 8);
    location.offset = ZipFields::read(*end64, 48, 8);
    return location;
}

std::optional<ZipDirectory::Record> ZipDirectory::recordAt(const QByteArray &bytes, qsizetype at, QString *error)
{
    if (at + MIN_ENTRY_BYTES > bytes.size() || ZipFields::read(bytes, at, 4) != ZipFields::ENTRY_SIGNATURE) {
        fail(error, QStringLiteral("no directory entry at byte %1 of the central directory").arg(at));
        return std::nullopt;
    }
    const qsizetype nameLength = qsizetype(ZipFields::read(bytes, at + 28, 2));
    const qsizetype extraLength = qsizetype(ZipFields::read(bytes, at + 30, 2));
    const qsizetype commentLength = qsizetype(ZipFields::read(bytes, at + 32, 2));
    // Checked before the name and extra data are cut out, since QByteArray::mid would silently
    // return fewer bytes.
    if (at + MIN_ENTRY_BYTES + nameLength + extraLength + commentLength > bytes.size()) {
        fail(error, QStringLiteral("a directory entry runs past the central directory"));
        return std::nullopt;
    }
    Record record;
    Entry &entry = record.entry;
    entry.method = quint16(ZipFields::read(bytes, at + 10, 2));
    entry.crc32 = quint32(ZipFields::read(bytes, at + 16, 4));
    entry.compressedSize = ZipFields::read(bytes, at + 20, 4);
    entry.size = ZipFields::read(bytes, at + 24, 4);
    entry.offset = ZipFields::read(bytes, at + 42, 4);
    entry.name = bytes.mid(at + MIN_ENTRY_BYTES, nameLength);
    record.extra = bytes.mid(at + MIN_ENTRY_BYTES + nameLength, extraLength);
    // The comment is not kept but counts here, so that parse lands on the next entry's signature.
    record.length = MIN_ENTRY_BYTES + nameLength + extraLength + commentLength;
    return record;
}

std::vector<ZipDirectory::ExtraField> ZipDirectory::extraFields(const QByteArray &extra, bool *whole)
{
    // Each an id and a length, then that many bytes; too few bytes left for
    // an id and a length are no field.
    std::vector<ExtraField> fields;
    qsizetype at = 0;
    while (at + 4 <= extra.size()) {
        const qsizetype length = qsizetype(ZipFields::read(extra, at + 2, 2));
        // A field that claims more bytes than remain ends the walk; the fields before it are still
        // returned, and `whole` tells the caller.
        if (at + 4 + length > extra.size()) {
            if (whole)
                *whole = false;
            return fields;
        }
        fields.push_back({quint16(ZipFields::read(extra, at, 2)), extra.mid(at + 4, length)});
        at += 4 + length;
    }
    if (whole)
        *whole = true;
    return fields;
}

} // namespace platform
