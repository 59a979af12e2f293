#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Packs a folder into a content archive that is the same, byte for byte,
// whenever the folder is: the files' entries in byte order of their paths,
// fixed time stamps and modes, no extra fields, no data descriptors, one
// deflate setting, and files that deflate does not shrink stored. An entry's
// bytes (local header and data) depend only on its path and content, so a
// file left unchanged has the same entry bytes in every archive. Links,
// special files and names the extraction would refuse fail the packing, and
// so does what needs Zip64 (65535 entries or 4 GiB). Folders are not entries
// of their own: the extraction makes those its files lie in.
class ZipPacker {
public:
    struct Packed {
        qint64 files = 0;
        qint64 bytes = 0;        // the files' bytes
        qint64 archiveBytes = 0; // the archive's
        QByteArray sha256;       // of the archive, 32 bytes
    };

    // Packs every file under `folder` into `archive`, which is replaced only
    // when the packing succeeds. The empty text, or why it failed.
    static QString pack(const QString &folder, const QString &archive, Packed &packed);
};

} // namespace platform
