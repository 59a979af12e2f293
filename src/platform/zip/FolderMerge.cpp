#include "platform/zip/FolderMerge.h"

#include "platform/files/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

constexpr QDir::Filters kAll = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

QString check(const QString &source, const QString &target)
{
    const QFileInfoList entries = QDir(source).entryInfoList(kAll);
    for (const QFileInfo &entry : entries) {
        const QFileInfo there(target + QLatin1Char('/') + entry.fileName());
        if (entry.isSymLink() || there.isSymLink())
            return QStringLiteral("a link is in the way: %1").arg(there.filePath());
        if (!there.exists())
            continue;
        if (entry.isDir() != there.isDir())
            return QStringLiteral("a %1 is in the way: %2")
                .arg(there.isDir() ? QStringLiteral("folder") : QStringLiteral("file"), there.filePath());
        if (entry.isDir()) {
            const QString inner = check(entry.filePath(), there.filePath());
            if (!inner.isEmpty())
                return inner;
        }
    }
    return {};
}

QString move(const QString &source, const QString &target)
{
    const QFileInfoList entries = QDir(source).entryInfoList(kAll);
    for (const QFileInfo &entry : entries) {
        const QString there = target + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() && QFileInfo::exists(there)) {
            const QString inner = move(entry.filePath(), there);
            if (!inner.isEmpty())
                return inner;
        } else if (!Files::replace(entry.filePath(), there)) {
            return QStringLiteral("cannot move %1 to %2").arg(entry.filePath(), there);
        }
    }
    return {};
}

} // namespace

QString FolderMerge::moveOver(const QString &source, const QString &target)
{
    const QFileInfo targetInfo(target);
    if (!targetInfo.exists()) {
        if (!QDir().mkpath(targetInfo.absolutePath()) || !Files::replace(source, target))
            return QStringLiteral("cannot move %1 to %2").arg(source, target);
        return {};
    }
    if (!targetInfo.isDir())
        return QStringLiteral("not a folder: %1").arg(target);
    QString error = check(source, target);
    if (error.isEmpty())
        error = move(source, target);
    if (error.isEmpty())
        QDir(source).removeRecursively();
    return error;
}

} // namespace platform
