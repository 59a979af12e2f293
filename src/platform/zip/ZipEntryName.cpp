/*
 * Reads a stored name as a '/'-separated path, then tests that path alone for reasons to refuse
 * it; the original name only goes into the messages.
 */
#include "platform/zip/ZipEntryName.h"

namespace platform {

QString ZipEntryName::path(const QString &name)
{
    return QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString ZipEntryName::refusal(const QString &name, const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("entry has no name");
    if (path.startsWith(QLatin1Char('/')) || (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter()))
        return QStringLiteral("absolute path in archive: %1").arg(name);
    for (qsizetype from = 0; from <= path.size();) {
        qsizetype to = path.indexOf(QLatin1Char('/'), from);
        if (to < 0)
            to = path.size();
        // Just a step of exactly two dots counts: "a/../b" is refused, "a/..b" passes.
        if (to - from == 2 && path[from] == QLatin1Char('.') && path[from + 1] == QLatin1Char('.'))
            return QStringLiteral("path leaves the folder: %1").arg(name);
        from = to + 1;
    }
    return {};
}

} // namespace platform
