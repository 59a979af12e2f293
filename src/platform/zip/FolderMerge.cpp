#include "platform/zip/FolderMerge.h"

#include "platform/files/Files.h"
#include "platform/thread/WorkerThreads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

// What a merge does, found in one walk of the source before anything moves:
// the renames, in order (a file over the same-named file, or a whole file or
// folder the target lacks), then the source folders they leave empty,
// innermost first.
struct Plan {
    struct Move {
        QByteArray from;
        QByteArray to;
    };
    std::vector<Move> moves;
    std::vector<QByteArray> emptied;

    // Adds the merge of the folder `source` over the folder `target`; the
    // empty text, or what is in the way.
    QString add(const QByteArray &source, const QByteArray &target)
    {
        const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(source.constData()), ::closedir);
        if (!dir)
            return QStringLiteral("cannot read %1: %2").arg(QFile::decodeName(source), Files::systemError());
        const std::unique_ptr<DIR, int (*)(DIR *)> targetDir(::opendir(target.constData()), ::closedir);
        if (!targetDir)
            return QStringLiteral("cannot read %1: %2").arg(QFile::decodeName(target), Files::systemError());
        const int there = ::dirfd(targetDir.get());
        while (const dirent *entry = ::readdir(dir.get())) {
            const char *name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            const QByteArray from = source + '/' + name;
            const QByteArray to = target + '/' + name;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat info {};
                if (::lstat(from.constData(), &info) != 0)
                    return QStringLiteral("cannot examine %1: %2").arg(QFile::decodeName(from), Files::systemError());
                type = S_ISLNK(info.st_mode) ? DT_LNK : S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
            }
            if (type == DT_LNK)
                return QStringLiteral("a link is in the way: %1").arg(QFile::decodeName(to));
            struct stat existing {};
            if (::fstatat(there, name, &existing, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    return QStringLiteral("cannot examine %1: %2").arg(QFile::decodeName(to), Files::systemError());
                moves.push_back({from, to});
                continue;
            }
            if (S_ISLNK(existing.st_mode))
                return QStringLiteral("a link is in the way: %1").arg(QFile::decodeName(to));
            if ((type == DT_DIR) != S_ISDIR(existing.st_mode))
                return QStringLiteral("a %1 is in the way: %2")
                    .arg(S_ISDIR(existing.st_mode) ? QStringLiteral("folder") : QStringLiteral("file"),
                         QFile::decodeName(to));
            if (type != DT_DIR) {
                moves.push_back({from, to});
                continue;
            }
            if (const QString inner = add(from, to); !inner.isEmpty())
                return inner;
        }
        emptied.push_back(source);
        return {};
    }

    // Makes the moves; the empty text, or the first that failed. A file
    // moved over another frees that one, which on a file system that
    // discards freed blocks at once waits for the device (about 0.2 ms a
    // file where this was measured): a few threads on consecutive runs of
    // the moves (mostly separate folders) overlap those waits.
    QString run() const
    {
        constexpr size_t kMovesPerThread = 64;
        const int parts = WorkerThreads::parts(moves.size(), kMovesPerThread);
        std::vector<QString> errors(static_cast<size_t>(parts));
        std::atomic_bool failed{false};
        WorkerThreads::inParallel(parts, moves.size(), [&](int part, size_t begin, size_t end) {
            for (size_t i = begin; i < end && !failed; ++i) {
                if (std::rename(moves[i].from.constData(), moves[i].to.constData()) != 0) {
                    errors[size_t(part)] = QStringLiteral("cannot move %1 to %2: %3")
                                               .arg(QFile::decodeName(moves[i].from), QFile::decodeName(moves[i].to),
                                                    Files::systemError());
                    failed = true;
                }
            }
        });
        for (const QString &error : errors) {
            if (!error.isEmpty())
                return error;
        }
        return {};
    }
};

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
    Plan plan;
    const QString error = plan.add(QFile::encodeName(source), QFile::encodeName(target));
    if (!error.isEmpty())
        return error;
    if (const QString moved = plan.run(); !moved.isEmpty())
        return moved;
    for (const QByteArray &folder : plan.emptied)
        ::rmdir(folder.constData());
    return {};
}

} // namespace platform
