#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace testsupport {

// One entry of a test archive: a file, a folder (a name ending in "/") or a
// symbolic link whose target is `data`.
struct ZipItem {
    QString name;
    QByteArray data;
    enum Kind { File, Folder, Link } kind = File;
};

// Writes a real zip archive (libzip) holding the items, names stored as given
// (so "../x" makes a hostile entry), contents deflated unless `stored`.
// False, with the reason in `error` when given, when it cannot be written.
bool writeZip(const QString &path, const QList<ZipItem> &items, bool stored = false, QString *error = nullptr);
bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &files);
// The bytes of an archive laid out as a deterministic packer lays it out:
// entries stored in the order given, one fixed time, no extra fields and no
// data descriptors, so that a file gives the same entry bytes in any archive.
QByteArray packedZip(const QList<QPair<QString, QByteArray>> &files);

} // namespace testsupport
