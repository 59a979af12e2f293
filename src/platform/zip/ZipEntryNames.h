#pragma once

#include <QSet>
#include <QString>

namespace platform {

// The rules for the names of one archive's entries, applied to every entry
// before anything of the archive is written: where each entry goes inside
// the target folder, and why the whole archive is refused. Feed it the
// entries' names in order, one check() each.
//
// A name is read with backslashes as separators, and its empty and "."
// steps dropped, so "a/b", "a//b", "a\b" and "./a/b" are one name. Refused:
// an empty name, a NUL character, an absolute path or drive letter, a ".."
// step, two files of one name, and a name that is a file in one entry and a
// folder in another (its own folder entry, or the folder of another entry).
class ZipEntryNames {
public:
    struct Checked {
        // Where the entry goes, relative to the target and '/'-separated,
        // without a trailing "/"; empty for a folder entry of the target
        // itself ("./").
        QString path;
        bool folder = false;
        // Why the archive is refused; empty when the entry may be written.
        QString refusal;
    };

    // Checks the next entry, named `name` as stored (a name ending in "/"
    // is a folder), against the rules and the entries checked before it.
    Checked check(const QString &name);

    // `name` read as a path relative to the target: backslashes as
    // separators, empty and "." steps dropped, no trailing "/".
    static QString normalised(const QString &name);

private:
    QSet<QString> m_files;
    // The folder entries, and the folders of every entry's path.
    QSet<QString> m_folders;
};

} // namespace platform
