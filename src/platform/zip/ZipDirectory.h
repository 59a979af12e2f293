#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>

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

    // The largest end record with its comment: the last bytes of an
    // archive that always hold it.
    static constexpr qint64 MAX_END_BYTES = 22 + 0xFFFF + 20 + 56;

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

private:
    Location m_location;
    std::vector<Entry> m_entries;
    QHash<QByteArray, size_t> m_byName; // the first entry of each name
};

} // namespace platform
