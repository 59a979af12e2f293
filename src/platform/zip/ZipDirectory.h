#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace platform {

// The central directory of a zip archive, read from the archive's last
// bytes: the end record (zip64 too), and for each entry what tells two
// entries' bytes apart and where they lie. Nothing is unpacked, so a
// directory can be read from bytes fetched over the network as well as from
// a file. Every entry's record (local header, data and data descriptor)
// runs from its offset to the next entry's offset or the directory.
class ZipDirectory {
public:
    // Where the directory lies in the archive.
    struct Location {
        quint64 archiveSize = 0;
        quint64 offset = 0; // of the directory's first byte
        quint64 size = 0;   // of the directory, without the end records
        quint64 entries = 0;
    };

    struct Entry {
        QByteArray name; // as stored
        quint32 crc32 = 0;
        quint16 method = 0;
        quint64 compressedSize = 0;
        quint64 size = 0;
        quint64 offset = 0; // of the local header
        quint64 end = 0;    // where the entry's record ends
    };

    // The end record without its comment.
    static constexpr qsizetype END_RECORD_BYTES = 22;
    // The largest end record with its comment, and the zip64 records before
    // it: the last bytes of an archive that always hold them.
    static constexpr qint64 MAX_END_BYTES = END_RECORD_BYTES + 0xFFFF + 20 + 56;
    // The fixed part of a directory entry: the fewest bytes one takes.
    static constexpr qsizetype MIN_ENTRY_BYTES = 46;

    // The directory's place from `tail`, the last bytes of an archive of
    // `archiveSize` bytes; nullopt, with the reason in `error`, when they
    // hold no sound end record.
    static std::optional<Location> locate(const QByteArray &tail, quint64 archiveSize, QString *error);
    // The entries of the directory `bytes` found at `location`, in the
    // order of their offsets; nullopt, with the reason, when the bytes do
    // not parse as that many entries whose records lie one after the other
    // before the directory.
    static std::optional<ZipDirectory> parse(const QByteArray &bytes, const Location &location, QString *error);
    // The directory of the archive file at `path`.
    static std::optional<ZipDirectory> read(const QString &path, QString *error);

    const Location &location() const { return m_location; }
    const std::vector<Entry> &entries() const { return m_entries; }
    // The entry of that name; null when there is none.
    const Entry *find(const QByteArray &name) const;

    // The records one at a time, for a reader with rules of its own on
    // which records it takes (ZipStoredNames). locate() and parse() are
    // these with the rules told above on top.

    // `length` bytes of the archive from `offset`, which end by `before`;
    // nullopt when the reader does not have them there.
    using Fetch = std::function<std::optional<QByteArray>(quint64 offset, quint64 length, quint64 before)>;
    // The place of the directory that `record`, the END_RECORD_BYTES of an
    // end record (its signature checked) at `end` of the archive, gives:
    // through the zip64 end record and its locator, which `fetch` gives,
    // where the record's own fields hold their largest values. Nullopt, with
    // the reason in `error` (which may be null), when those are not there.
    static std::optional<Location> fromEndRecord(const QByteArray &record, quint64 end, quint64 archiveSize,
                                                 const Fetch &fetch, QString *error);

    // A directory entry as stored.
    struct Record {
        Entry entry;      // as its own fields give it: no zip64 values, no end
        QByteArray extra; // its extra fields
        qsizetype length = 0; // of the whole entry in the directory
    };
    // The entry at `at` of the directory's bytes; nullopt, with the reason
    // in `error` (which may be null), when there is none or it runs past
    // the bytes.
    static std::optional<Record> recordAt(const QByteArray &bytes, qsizetype at, QString *error);

    struct ExtraField {
        quint16 id = 0;
        QByteArray data;
    };
    // The extra fields in an entry's `extra`, up to one that runs past its
    // end; `whole` (which may be null) tells whether none does.
    static std::vector<ExtraField> extraFields(const QByteArray &extra, bool *whole);

private:
    Location m_location;
    std::vector<Entry> m_entries;
    QHash<QByteArray, size_t> m_byName; // the first entry of each name
};

} // namespace platform
