#include "platform/app/Platform.h"

#include "platform/storage/KeyValueStore.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QUrl>

namespace platform {

namespace {
// Live platforms, oldest first.
QList<Platform *> &live()
{
    static QList<Platform *> platforms;
    return platforms;
}

QString orDefault(const QString &given, const QString &fallback)
{
    return given.isEmpty() ? fallback : given;
}
} // namespace

Platform::Platform(const Options &options)
    : m_descriptor(QDir(options.applicationDirectory).filePath(DESCRIPTOR_FILE)),
      m_folders(options.applicationDirectory,
                orDefault(options.storageDirectory, Folders::defaultStorageDirectory(m_descriptor.id())),
                orDefault(options.cacheDirectory, Folders::defaultCacheDirectory(m_descriptor.id()))),
      m_settings(QStringList{QDir(options.applicationDirectory).filePath(SETTINGS_FILE)} + options.settingsFiles,
                 options.settings),
      m_contentDirectory(options.contentDirectory.isEmpty() ? QString() : QDir(options.contentDirectory).absolutePath()),
      m_identity(options.machineIdPath, m_descriptor.id().toUtf8()),
      m_privateStore(QDir(m_folders.storageDirectory()).filePath(PRIVATE_STORE_FILE)),
      m_network(options.offline),
      m_application(std::make_unique<Application>()),
      m_launchParameters(options.launchParameters)
{
    m_launched.start();
    m_device.setDebugger(options.debugger);
    live().append(this);
    KeyValueStore::setFolder(m_folders.storageDirectory());
}

Platform::~Platform()
{
    live().removeOne(this);
    KeyValueStore::setFolder(current() ? current()->folders().storageDirectory() : QString());
}

QStringList Platform::startProblems() const
{
    const QString &application = m_folders.applicationDirectory();
    if (!QFileInfo(application).isDir())
        return {QStringLiteral("the application folder %1 cannot be used: it is not a folder").arg(application)};
    QStringList problems;
    if (!QFileInfo::exists(m_descriptor.filePath()))
        problems.append(QStringLiteral("the application folder %1 cannot be used: its descriptor %2 cannot be read (%3)")
                            .arg(application, DESCRIPTOR_FILE, m_descriptor.problem()));
    problems += m_folders.problems();
    if (!m_contentDirectory.isEmpty() && !QFileInfo(QDir(m_contentDirectory).filePath(CONTENT_ENTRY_PAGE)).isFile())
        problems.append(QStringLiteral("the content folder %1 cannot be used: it has no %2").arg(m_contentDirectory, CONTENT_ENTRY_PAGE));
    return problems + m_settings.problems();
}

QString Platform::lockStorage()
{
    const QString &storage = m_folders.storageDirectory();
    auto lock = std::make_unique<QLockFile>(QDir(storage).filePath(LOCK_FILE));
    // Only a live holder counts: the lock of a process that died is taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return {};
    }
    qint64 pid = 0;
    QString host;
    if (lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, nullptr))
        return QStringLiteral("the storage folder %1 is in use by process %2 on %3").arg(storage).arg(pid).arg(host);
    return QStringLiteral("the storage folder %1 cannot be locked: %2 cannot be written").arg(storage, lock->fileName());
}

LaunchInfo Platform::launchInfo() const
{
    LaunchInfo info;
    info.parameters = m_launchParameters;
    info.url = QUrl::fromLocalFile(m_folders.applicationDirectory() + QLatin1Char('/')).toString();
    return info;
}

Platform *Platform::current()
{
    return live().isEmpty() ? nullptr : live().constLast();
}

} // namespace platform
