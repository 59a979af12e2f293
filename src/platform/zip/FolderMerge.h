#pragma once

#include <QString>

namespace platform {

// Moves the contents of one folder over another on the same file system:
// each file replaces the same-named file in the target (one rename each),
// folders the target lacks are moved whole, and files only in the target
// stay. Everything is checked before anything moves: a file where the source
// has a folder (or the reverse), or a link inside the target, fails the merge
// with the target untouched. The moves of a large merge run on a few threads
// at once.
class FolderMerge {
public:
    // The empty text on success, otherwise what went wrong. The emptied
    // source folder is removed.
    static QString moveOver(const QString &source, const QString &target);
};

} // namespace platform
