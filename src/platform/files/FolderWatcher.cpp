#include "platform/files/FolderWatcher.h"

#include "platform/files/FolderChangeEvent.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <utility>

namespace platform {

struct FolderWatcher::Private {
    QFileSystemWatcher watcher;
    QTimer settle;
    Skip skip;
    // Size and modification time of each file, by relative path.
    QHash<QString, std::pair<qint64, qint64>> files;
    // Files the watcher named since the last event, by relative path.
    QSet<QString> named;
};

FolderWatcher::FolderWatcher(const QString &folder, int settleMs, QObject *parent, Skip skip)
    : EventDispatcher(parent), m_folder(QDir::cleanPath(folder)), d(std::make_unique<Private>())
{
    d->skip = std::move(skip);
    d->settle.setSingleShot(true);
    d->settle.setInterval(settleMs);
    connect(&d->settle, &QTimer::timeout, this, [this] {
        const QStringList changed = watchTree();
        if (changed.isEmpty())
            return;
        FolderChangeEvent e(CHANGE, changed);
        dispatchEvent(e);
    });
    connect(&d->watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatcher::onChanged);
    connect(&d->watcher, &QFileSystemWatcher::fileChanged, this, &FolderWatcher::onFileChanged);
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

void FolderWatcher::onFileChanged(const QString &path)
{
    // A file written twice within the clock's step keeps its time and
    // perhaps its size; the watcher's word for it counts.
    d->named.insert(QDir(m_folder).relativeFilePath(path));
    onChanged();
}

QStringList FolderWatcher::watchTree()
{
    // Files are watched too, since an editor writing in place changes no
    // folder; a file replaced by rename drops out and is added again here.
    QStringList paths{m_folder};
    QHash<QString, std::pair<qint64, qint64>> files;
    QStringList folders{m_folder};
    const QDir root(m_folder);
    while (!folders.isEmpty()) {
        const QDir folder(folders.takeLast());
        for (const QFileInfo &info :
             folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            const QString relative = root.relativeFilePath(info.filePath());
            if (d->skip && d->skip(relative))
                continue;
            paths.append(info.filePath());
            if (info.isDir() && !info.isSymLink())
                folders.append(info.filePath());
            else
                files.insert(relative, {info.size(), info.lastModified().toMSecsSinceEpoch()});
        }
    }
    const QStringList watchedList = d->watcher.directories() + d->watcher.files();
    const QSet<QString> watched(watchedList.cbegin(), watchedList.cend());
    QStringList fresh;
    for (const QString &path : paths) {
        if (!watched.contains(path))
            fresh.append(path);
    }
    if (!fresh.isEmpty())
        d->watcher.addPaths(fresh);

    QSet<QString> changed;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const auto before = d->files.constFind(it.key());
        if (before == d->files.cend() || *before != it.value() || d->named.contains(it.key()))
            changed.insert(it.key());
    }
    for (auto it = d->files.cbegin(); it != d->files.cend(); ++it) {
        if (!files.contains(it.key()))
            changed.insert(it.key());
    }
    d->files = std::move(files);
    d->named.clear();
    QStringList list(changed.cbegin(), changed.cend());
    list.sort();
    return list;
}

} // namespace platform

#include "moc_FolderWatcher.cpp"
