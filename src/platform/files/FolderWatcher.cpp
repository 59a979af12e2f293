#include "platform/files/FolderWatcher.h"

#include <QDirIterator>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

namespace platform {

struct FolderWatcher::Private {
    QFileSystemWatcher watcher;
    QTimer settle;
};

FolderWatcher::FolderWatcher(const QString &folder, int settleMs, QObject *parent)
    : EventDispatcher(parent), m_folder(folder), d(std::make_unique<Private>())
{
    d->settle.setSingleShot(true);
    d->settle.setInterval(settleMs);
    connect(&d->settle, &QTimer::timeout, this, [this] {
        watchTree();
        Event e(CHANGE);
        dispatchEvent(e);
    });
    connect(&d->watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatcher::onChanged);
    connect(&d->watcher, &QFileSystemWatcher::fileChanged, this, &FolderWatcher::onChanged);
    watchTree();
}

FolderWatcher::~FolderWatcher() = default;

void FolderWatcher::dispose()
{
    d->settle.stop();
    d->watcher.disconnect(this);
    const QStringList watched = d->watcher.directories() + d->watcher.files();
    if (!watched.isEmpty())
        d->watcher.removePaths(watched);
}

void FolderWatcher::onChanged()
{
    // Every change restarts the wait: one event per burst.
    d->settle.start();
}

void FolderWatcher::watchTree()
{
    // Files are watched too, since an editor writing in place changes no
    // folder; a file replaced by rename drops out and is added again here.
    QStringList paths{m_folder};
    QDirIterator it(m_folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    const QStringList watchedList = d->watcher.directories() + d->watcher.files();
    const QSet<QString> watched(watchedList.cbegin(), watchedList.cend());
    QStringList fresh;
    for (const QString &path : paths) {
        if (!watched.contains(path))
            fresh.append(path);
    }
    if (!fresh.isEmpty())
        d->watcher.addPaths(fresh);
}

} // namespace platform

#include "moc_FolderWatcher.cpp"
