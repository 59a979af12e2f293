#include "platform/app/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <utility>

namespace platform {

namespace {
// An empty path stands for the working directory, and "/a/b/../c/" becomes "/a/c".
QString absolute(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

void ensure(const QString &path, bool ownerOnly)
{
    // A folder that already exists keeps its permissions; only a new one is narrowed to its owner.
    if (QDir(path).exists())
        return;
    QDir().mkpath(path);
    if (ownerOnly)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// What the probe writes: a few blocks, since a full disk still takes an
// empty file.
constexpr qsizetype PROBE_BYTES = 16 * 1024;

// Why a missing `path` could not be made: the nearest folder above it that
// exists takes no new entries.
QString uncreatable(const QString &path)
{
    QFileInfo above(QFileInfo(path).absolutePath());
    while (!above.exists() && !above.isRoot())
        above = QFileInfo(above.absolutePath());
    if (above.isDir() && above.isWritable())
        return {};
    return QStringLiteral("it cannot be created in %1").arg(above.absoluteFilePath());
}

// Why `path` is no folder that takes new files, or the empty text.
QString unwritable(const QString &path, Folders::Mode mode)
{
    const QFileInfo info(path);
    if (!info.exists())
        return mode == Folders::Mode::Inspect ? uncreatable(path) : QStringLiteral("it cannot be created");
    if (!info.isDir())
        return QStringLiteral("it is not a folder");
    QTemporaryFile probe(path + QStringLiteral("/.write-probe-XXXXXX"));
    if (!probe.open())
        return QStringLiteral("no file can be written in it (%1)").arg(probe.errorString());
    if (probe.write(QByteArray(PROBE_BYTES, '\0')) != PROBE_BYTES || !probe.flush())
        return QStringLiteral("no data can be written in it (%1)").arg(probe.errorString());
    return {};
}

QString folderName(const QString &applicationId)
{
    // An identifier is a reverse domain name; anything that could leave the
    // base folder falls back to the program's own name.
    const bool usable = !applicationId.isEmpty() && !applicationId.contains(QLatin1Char('/'))
                        && !applicationId.contains(QLatin1Char('\\')) && applicationId != QLatin1String(".")
                        && applicationId != QLatin1String("..");
    return usable ? applicationId : QStringLiteral("brentola");
}
} // namespace

Folders::Folders(const QString &applicationDirectory, const QString &storageDirectory, const QString &cacheDirectory,
                 Mode mode)
    : m_application(absolute(applicationDirectory)), m_storage(absolute(storageDirectory)), m_cache(absolute(cacheDirectory)),
      m_mode(mode)
{
    if (mode == Mode::Inspect)
        return;
    ensure(m_storage, true);
    ensure(m_cache, false);
}

QStringList Folders::problems() const
{
    QStringList found;
    for (const auto &[role, path] : {std::pair{QStringLiteral("storage"), m_storage}, std::pair{QStringLiteral("cache"), m_cache}}) {
        const QString reason = unwritable(path, m_mode);
        if (!reason.isEmpty())
            found.append(QStringLiteral("the %1 folder %2 cannot be used: %3").arg(role, path, reason));
    }
    return found;
}

QString Folders::defaultStorageDirectory(const QString &applicationId)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + folderName(applicationId);
}

QString Folders::defaultCacheDirectory(const QString &applicationId)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1Char('/') + folderName(applicationId);
}

} // namespace platform
