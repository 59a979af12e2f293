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
};

} // namespace platform
