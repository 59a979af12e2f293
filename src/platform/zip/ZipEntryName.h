#pragma once

#include <QString>

namespace platform {

// The rules an archive entry's name must keep to be unpacked into a folder,
// shared by the extraction that enforces them and the packer that keeps to them.
class ZipEntryName {
public:
    // The entry's relative path: its name with backslashes read as separators,
    // as other systems write them.
    static QString path(const QString &name);
    // Why the entry `name`, whose path() is `path`, may not be unpacked: no
    // name, an absolute path, a ".." step; the empty text when it may.
    static QString refusal(const QString &name, const QString &path);
};

} // namespace platform
