#pragma once

#include <QByteArray>
#include <QString>

#include <zip.h>

#include <optional>
#include <vector>

namespace platform {

// The names of an archive's entries as its central directory stores them.
// libzip hands names out with every NUL byte turned into a space, so a name
// that holds one cannot be told apart from a name with a space through it;
// this reads the directory itself.
class ZipStoredNames {
public:
    // The stored name of each entry of the archive in the open file `fd`,
    // in libzip's order (an entry's Unicode path field when libzip reads
    // that one), checked against how `archive`, the same file opened by
    // libzip, reads them. None, with the reason in `error`, when the
    // directory cannot be read or reads otherwise than libzip reads it.
    static std::optional<std::vector<QByteArray>> read(int fd, zip_t *archive, QString *error);
};

} // namespace platform
