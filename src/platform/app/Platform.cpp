/*
 * Ties the services of one run together and tells why a run cannot start or who holds its storage
 * folder. Options turns the launch choices into paths; the descriptor is read first because its id
 * names the default folders, which in turn place the private store and the key-value stores. Live
 * platforms stand in a list whose last entry is current(), and the key-value stores follow that
 * entry's storage folder. Building a platform does not lock the storage; lockStorage() is a
 * separate call.
 */
#include "platform/app/Platform.h"

#include "platform/storage/KeyValueStore.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>
#include <QUrl>

#include <cerrno>
#include <csignal>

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

QString inUse(const QString &storage, qint64 pid, const QString &host)
{
    return QStringLiteral("the storage folder %1 is in use by process %2 on %3").arg(storage).arg(pid).arg(host);
}
} // namespace

QString Platform::Options::descriptorFile() const
{
    return QDir(applicationDirectory).filePath(DESCRIPTOR_FILE);
}

QStringList Platform::Options::allSettingsFiles() const
{
    return QStringList{QDir(applicationDirectory).filePath(SETTINGS_FILE)} + settingsFiles;
}

Folders Platform::Options::folders(const QString &applicationId, Folders::Mode mode) const
{
    return Folders(applicationDirectory, orDefault(storageDirectory, Folders::defaultStorageDirectory(applicationId)),
                   orDefault(cacheDirectory, Folders::defaultCacheDirectory(applicationId)), mode);
}

// Members are initialised in the order the class declares them, not the order written here.
// m_folders needs m_descriptor, and m_identity and m_privateStore need both earlier results, so
// the declarations must keep that order.
Platform::Platform(const Options &options)
    : m_descriptor(options.descriptorFile()),
      m_folders(options.folders(m_descriptor.id(), Folders::Mode::Create)),
      m_settings(options.allSettingsFiles(), options.settings),
      m_contentDirectory(options.contentDirectory.isEmpty() ? QString() : QDir(options.contentDirectory).absolutePath()),
      m_identity(options.machineIdPath, m_descriptor.id().toUtf8()),
      m_privateStore(QDir(m_folders.storageDirectory()).filePath(PRIVATE_STORE_FILE)),
      m_network(options.offline),
      m_application(std::make_unique<Application>()),
      m_launchParameters(options.launchParameters)
{
    // Started after the members are built, so the time spent reading the descriptor and settings
    // is not in msSinceLaunch().
    m_launched.start();
    m_device.setDebugger(options.debugger);
    live().append(this);
    KeyValueStore::setFolder(m_folders.storageDirectory());
}

Platform::~Platform()
{
    // Removed first, so that current() is the newest of those left. Ending an older platform thus
    // keeps the newest one's folder; with none left the folder becomes the empty text.
    live().removeOne(this);
    KeyValueStore::setFolder(current() ? current()->folders().storageDirectory() : QString());
}

QStringList Platform::startProblems(const Options &options)
{
    const PackageDescriptor descriptor(options.descriptorFile());
    const Folders folders = options.folders(descriptor.id(), Folders::Mode::Create);
    QStringList problems = folderProblems(folders, options.contentDirectory);
    // folderProblems() has already named the bad application folder; complaints about the files
    // inside it would only repeat that.
    if (!QFileInfo(folders.applicationDirectory()).isDir())
        return problems;
    if (!QFileInfo::exists(descriptor.filePath()))
        problems.prepend(QStringLiteral("the application folder %1 cannot be used: its descriptor %2 cannot be read (%3)")
                             .arg(folders.applicationDirectory(), DESCRIPTOR_FILE, descriptor.problem()));
    return problems + Settings(options.allSettingsFiles(), options.settings).problems();
}

QStringList Platform::folderProblems(const Folders &folders, const QString &contentDirectory)
{
    const QString &application = folders.applicationDirectory();
    if (!QFileInfo(application).isDir())
        return {QStringLiteral("the application folder %1 cannot be used: it is not a folder").arg(application)};
    QStringList problems = folders.problems();
    const QString content = contentDirectory.isEmpty() ? QString() : QDir(contentDirectory).absolutePath();
    if (!content.isEmpty() && !QFileInfo(QDir(content).filePath(CONTENT_ENTRY_PAGE)).isFile())
        problems.append(QStringLiteral("the content folder %1 cannot be used: it has no %2").arg(content, CONTENT_ENTRY_PAGE));
    return problems;
}

QString Platform::lockStorage()
{
    const QString &storage = m_folders.storageDirectory();
    auto lock = std::make_unique<QLockFile>(QDir(storage).filePath(LOCK_FILE));
    // Only a live holder counts: the lock of a process that died is taken over.
    lock->setStaleLockTime(0);
    // A timeout of 0 tries without waiting for the holder. The lock must move into the member,
    // since its destructor releases it and a local one would let go on return.
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return {};
    }
    qint64 pid = 0;
    QString host;
    // Other errors, such as a folder that takes no file, and a lock whose holder cannot be read
    // fall through to the general message.
    if (lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, nullptr))
        return inUse(storage, pid, host);
    return QStringLiteral("the storage folder %1 cannot be locked: %2 cannot be written").arg(storage, lock->fileName());
}

// Signal 0 is not delivered; it only tests whether the process exists. EPERM means that it exists
// but belongs to another user, so it still counts as the holder.
QString Platform::storageHolder(const QString &storageDirectory)
{
    const QLockFile lock(QDir(storageDirectory).filePath(LOCK_FILE));
    qint64 pid = 0;
    QString host;
    if (!lock.getLockInfo(&pid, &host, nullptr))
        return {};
    // A holder on another machine cannot be asked, so it counts, as for
    // lockStorage(); here a process that is gone does not.
    if (host == QSysInfo::machineHostName() && ::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return {};
    return inUse(QDir::cleanPath(QDir(storageDirectory).absolutePath()), pid, host);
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
