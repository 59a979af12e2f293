/*
 * Wraps rename, hard linking and errno texts; linkTree walks a folder depth first and stops at the
 * first failure.
 */
#include "platform/files/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

bool Files::replace(const QString &from, const QString &to, QString *error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QStringLiteral("cannot rename %1 to %2: %3")
                     .arg(from, to, systemError());
    return false;
}

QString Files::systemError()
{
    // Call it right after the failure, as any later system call may change errno.
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool Files::linkTree(const QString &from, const QString &to, QString *error)
{
    if (!QDir().mkpath(to)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(to);
        return false;
    }
    // Without Hidden and System the copy would lack dot files and broken symbolic links.
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString there = to + QLatin1Char('/') + entry.fileName();
        // isDir() follows symbolic links, so the second test keeps the walk from entering linked
        // folders, which could lead outside the tree or round in a loop.
        if (entry.isDir() && !entry.isSymLink()) {
            if (!linkTree(entry.filePath(), there, error))
                return false;
            continue;
        }
        if (::link(QFile::encodeName(entry.filePath()).constData(), QFile::encodeName(there).constData()) == 0)
            continue;
        // Hard links cannot cross file systems, hence the copy; it fails too when the name is
        // already taken.
        if (!QFile::copy(entry.filePath(), there)) {
            if (error)
                *error = QStringLiteral("cannot link or copy %1 to %2").arg(entry.filePath(), there);
            return false;
        }
    }
    return true;
}

} // namespace platform
