#include "platform/app/Folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace platform {

namespace {
QString absolute(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

void ensure(const QString &path, bool ownerOnly)
{
    if (QDir(path).exists())
        return;
    QDir().mkpath(path);
    if (ownerOnly)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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

Folders::Folders(const QString &applicationDirectory, const QString &storageDirectory, const QString &cacheDirectory)
    : m_application(absolute(applicationDirectory)), m_storage(absolute(storageDirectory)), m_cache(absolute(cacheDirectory))
{
    ensure(m_storage, true);
    ensure(m_cache, false);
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
