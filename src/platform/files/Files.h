#pragma once

#include <QString>

namespace platform {

// Small file-system operations shared by the application.
class Files {
public:
    // Renames `from` to `to` in one step, replacing a file already at `to`
    // (or an empty folder, when `from` is a folder). On failure `error`, if
    // given, says why, and both paths are left as they were.
    static bool replace(const QString &from, const QString &to, QString *error = nullptr);
    // Makes `to` (which must not exist) a copy of the tree `from`: its
    // folders are made anew and each file is a hard link to the same data
    // (a copy where no link can be made), so it costs no data. It stays
    // what `from` holds now as long as `from`'s files are replaced by
    // renames, never rewritten in place. On failure `error`, if given, says
    // why; what was made of `to` then stays for the caller to remove.
    static bool linkTree(const QString &from, const QString &to, QString *error = nullptr);
    // Makes `to` a copy of the file `from` (with its permissions), writing
    // over a file there. On failure `error`, if given, says which file failed
    // and the system's reason (e.g. no space left), and `to` is gone.
    static bool copy(const QString &from, const QString &to, QString *error = nullptr);
    // What the last system call that failed on this thread says went wrong
    // (errno), as text.
    static QString systemError();
};

} // namespace platform
