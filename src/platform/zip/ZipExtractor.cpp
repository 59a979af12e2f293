#include "platform/zip/ZipExtractor.h"

#include "platform/files/Files.h"
#include "platform/thread/WorkerThreads.h"
#include "platform/zip/FolderMerge.h"
#include "platform/zip/ZipEntryNames.h"
#include "platform/zip/ZipErrorEvent.h"
#include "platform/zip/ZipReadSource.h"
#include "platform/zip/ZipStoredNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>

#include <zip.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

namespace {

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

struct Entry {
    zip_uint64_t index;
    QString path; // relative, '/'-separated, as ZipEntryNames places it
    bool folder;
    zip_uint64_t size;           // declared unpacked size
    zip_uint64_t compressedSize; // declared stored size
};

// Counts what an archive unpacks to against the limits.
class SizeGuard {
public:
    explicit SizeGuard(const ZipExtractor::Limits &limits) : m_limits(limits) {}

    // The reason an entry of `size` unpacked bytes from `compressedSize`
    // stored ones is too large, or the empty text; `total` is what the
    // archive unpacks to with it.
    QString refusal(const QString &name, zip_uint64_t size, zip_uint64_t compressedSize, zip_uint64_t total) const
    {
        if (total > zip_uint64_t(m_limits.maxTotalBytes))
            return QStringLiteral("archive unpacks to more than %1 bytes").arg(m_limits.maxTotalBytes);
        if (size > zip_uint64_t(m_limits.ratioFloorBytes)
            && size > zip_uint64_t(m_limits.maxRatio) * std::max<zip_uint64_t>(compressedSize, 1))
            return QStringLiteral("entry %1 unpacks to more than %2 times its %3 stored bytes")
                .arg(name).arg(m_limits.maxRatio).arg(compressedSize);
        return {};
    }

private:
    ZipExtractor::Limits m_limits;
};

// The reason an entry may not be written for what it is (a link or any
// other special file), or the empty text.
QString typeRefusal(zip_t *za, zip_uint64_t index, const QString &name)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
        const mode_t type = (attributes >> 16) & S_IFMT;
        if (type == S_IFLNK)
            return QStringLiteral("link in archive: %1").arg(name);
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            return QStringLiteral("special file in archive: %1").arg(name);
    }
    return {};
}

// Writes all of `data` to `fd`; false with errno set when it cannot.
bool writeAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        length -= size_t(n);
    }
    return true;
}

// Makes the folders the entries need, each once: the folder entries' own
// and those the files are in. The empty text, or what failed.
QString makeFolders(const std::vector<Entry> &entries, const QString &root)
{
    QSet<QString> made;
    for (const Entry &entry : entries) {
        const QString folder =
            entry.folder ? entry.path : entry.path.left(std::max<qsizetype>(entry.path.lastIndexOf(QLatin1Char('/')), 0));
        if (folder.isEmpty() || made.contains(folder))
            continue;
        if (!QDir().mkpath(root + QLatin1Char('/') + folder))
            return QStringLiteral("cannot create folder %1/%2").arg(root, folder);
        made.insert(folder);
    }
    return {};
}

// What the threads that write the files of one archive share.
struct Unpacking {
    const QString &root;
    const SizeGuard &guard;
    const std::atomic_bool &cancel;
    // The bytes unpacked so far, by every thread.
    std::atomic<zip_uint64_t> total{0};
    // Set when a thread fails: the others stop.
    std::atomic_bool failed{false};
};

// What one thread writes files with.
struct Writer {
    static constexpr zip_int64_t kChunk = 256 * 1024;

    // `largest`: the largest entry it may write; a buffer larger than that
    // would never fill.
    Writer(zip_t *archive, zip_uint64_t largest)
        : archive(archive), buffer(qsizetype(std::min<zip_uint64_t>(zip_uint64_t(kChunk), std::max<zip_uint64_t>(largest, 1))), Qt::Uninitialized)
    {
    }

    zip_t *archive;
    QByteArray buffer;
    ZipExtractor::Unpacked unpacked;
};

// Writes the file of one entry; its bytes are checked, with those the
// archive has unpacked so far, against the guard as they come.
std::optional<QString> writeFile(Writer &writer, const Entry &entry, Unpacking &unpacking)
{
    const QString target = unpacking.root + QLatin1Char('/') + entry.path;
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0)
        return QStringLiteral("cannot write %1: %2").arg(target, Files::systemError());
    zip_file_t *in = zip_fopen_index(writer.archive, entry.index, 0);
    if (!in) {
        ::close(out);
        return QStringLiteral("cannot read %1: %2").arg(entry.path, QString::fromUtf8(zip_strerror(writer.archive)));
    }
    char *buffer = writer.buffer.data();
    std::optional<QString> error;
    zip_uint64_t written = 0;
    for (;;) {
        if (unpacking.cancel) {
            error = QStringLiteral("abandoned");
            break;
        }
        const zip_int64_t n = zip_fread(in, buffer, zip_uint64_t(writer.buffer.size()));
        if (n < 0) {
            error = QStringLiteral("cannot read %1: %2").arg(entry.path, QString::fromUtf8(zip_file_strerror(in)));
            break;
        }
        if (n == 0)
            break;
        written += zip_uint64_t(n);
        const zip_uint64_t total = unpacking.total += zip_uint64_t(n);
        if (written > entry.size) {
            error = QStringLiteral("entry %1 unpacks to more than the %2 bytes it declares").arg(entry.path).arg(entry.size);
            break;
        }
        if (const QString refused = unpacking.guard.refusal(entry.path, written, entry.compressedSize, total);
            !refused.isEmpty()) {
            error = refused;
            break;
        }
        if (!writeAll(out, buffer, size_t(n))) {
            error = QStringLiteral("cannot write %1: %2").arg(target, Files::systemError());
            break;
        }
    }
    const int closed = zip_fclose(in);
    if (!error && closed != 0)
        error = QStringLiteral("cannot read %1: %2").arg(entry.path, zipErrorText(closed));
    if (::close(out) != 0 && !error)
        error = QStringLiteral("cannot write %1: %2").arg(target, Files::systemError());
    if (!error) {
        ++writer.unpacked.files;
        writer.unpacked.bytes += qint64(written);
    }
    return error;
}

// Unpacks every entry of `archive` into `root` (an empty folder); what was
// written goes to `unpacked`. Every entry is checked before anything is
// written. The files are then written by a few threads, each with an archive
// of its own on a consecutive run of the entries: inflating and creating
// files keeps a thread busy, so the threads share that work.
std::optional<QString> unpack(const QString &archive, const QString &root, const ZipExtractor::Limits &limits,
                              const std::atomic_bool &cancel, ZipExtractor::Unpacked &unpacked)
{
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QStringLiteral("cannot open archive %1: %2").arg(archive, file.errorString());
    // Not checked for consistency (ZIP_CHECKCONS): each entry's bytes are
    // checked as they are read (sizes here and while writing, the checksum
    // at its end).
    QString failure;
    zip_t *za = ZipReadSource::open(file.handle(), &failure);
    if (!za)
        return QStringLiteral("cannot open archive %1: %2").arg(archive, failure);
    std::unique_ptr<zip_t, void (*)(zip_t *)> guard(za, zip_discard);

    // libzip reads a NUL byte in a name as a space: the stored names show it.
    const std::optional<std::vector<QByteArray>> stored = ZipStoredNames::read(file.handle(), za, &failure);
    if (!stored)
        return QStringLiteral("cannot read archive %1: %2").arg(archive, failure);
    const zip_int64_t count = zip_get_num_entries(za, 0);
    std::vector<Entry> entries;
    entries.reserve(size_t(std::max<zip_int64_t>(count, 0)));
    const SizeGuard sizes(limits);
    ZipEntryNames names;
    zip_uint64_t declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            return QStringLiteral("cannot read entry %1: %2").arg(i).arg(QString::fromUtf8(zip_strerror(za)));
        const QByteArray &storedName = (*stored)[size_t(i)];
        const QString name = storedName.contains('\0') ? QString::fromUtf8(storedName) : QString::fromUtf8(raw);
        const ZipEntryNames::Checked checked = names.check(name);
        if (!checked.refusal.isEmpty())
            return checked.refusal;
        if (const QString refused = typeRefusal(za, zip_uint64_t(i), name); !refused.isEmpty())
            return refused;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
            || !(stat.valid & ZIP_STAT_COMP_SIZE))
            return QStringLiteral("cannot read the sizes of %1: %2").arg(name, QString::fromUtf8(zip_strerror(za)));
        declared += stat.size;
        const QString tooLarge = sizes.refusal(name, stat.size, stat.comp_size, declared);
        if (!tooLarge.isEmpty())
            return tooLarge;
        entries.push_back({zip_uint64_t(i), checked.path, checked.folder, stat.size, stat.comp_size});
    }
    if (const QString folders = makeFolders(entries, root); !folders.isEmpty())
        return folders;
    std::erase_if(entries, [](const Entry &entry) { return entry.folder; });

    zip_uint64_t largest = 0;
    for (const Entry &entry : entries)
        largest = std::max(largest, entry.size);
    constexpr size_t kFilesPerThread = 128;
    const int parts = WorkerThreads::parts(entries.size(), kFilesPerThread);
    Unpacking unpacking{root, sizes, cancel};
    std::vector<std::optional<QString>> errors(static_cast<size_t>(parts));
    std::vector<ZipExtractor::Unpacked> wrote(static_cast<size_t>(parts));
    WorkerThreads::inParallel(parts, entries.size(), [&](int part, size_t begin, size_t end) {
        std::optional<QString> &error = errors[size_t(part)];
        std::unique_ptr<zip_t, void (*)(zip_t *)> own(nullptr, zip_discard);
        if (part > 0) {
            QString reason;
            own.reset(ZipReadSource::open(file.handle(), &reason));
            if (!own) {
                error = QStringLiteral("cannot open archive %1: %2").arg(archive, reason);
                unpacking.failed = true;
                return;
            }
        }
        Writer writer(own ? own.get() : za, largest);
        for (size_t i = begin; i < end && !unpacking.failed; ++i) {
            error = writeFile(writer, entries[i], unpacking);
            if (error)
                unpacking.failed = true;
        }
        wrote[size_t(part)] = writer.unpacked;
    });
    if (cancel)
        return QStringLiteral("abandoned");
    for (const std::optional<QString> &error : errors) {
        if (error)
            return error;
    }
    for (const ZipExtractor::Unpacked &part : wrote) {
        unpacked.files += part.files;
        unpacked.bytes += part.bytes;
    }
    return std::nullopt;
}

QString unpackPrefix(const QFileInfo &target)
{
    return QStringLiteral(".") + target.fileName() + QStringLiteral(".unzip-");
}

QString mergePrefix(const QFileInfo &target)
{
    return QStringLiteral(".") + target.fileName() + QStringLiteral(".merge-");
}

// The folders in `parent` (not links to folders) whose names start with
// `prefix`, in name order: one plain listing, with no file information
// gathered for the entries that do not match.
QStringList foldersIn(const QString &parent, const QString &prefix)
{
    QStringList names;
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(QFile::encodeName(parent).constData()), ::closedir);
    if (!dir)
        return names;
    const QByteArray start = QFile::encodeName(prefix);
    while (const dirent *entry = ::readdir(dir.get())) {
        if (std::strncmp(entry->d_name, start.constData(), size_t(start.size())) != 0)
            continue;
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            folder = ::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
                  && S_ISDIR(info.st_mode);
        }
        if (folder)
            names << QFile::decodeName(entry->d_name);
    }
    names.sort();
    return names;
}

// Removes the folder `path` and what it holds; an empty one, as a refused
// archive leaves its staging folder, with one call.
void removeFolder(const QString &path)
{
    if (::rmdir(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        QDir(path).removeRecursively();
}

} // namespace

QString ZipExtractor::recover(const QString &folder)
{
    const QFileInfo target(folder);
    const QDir parent(target.absolutePath());
    // One listing for both kinds, matched by prefix: a name filter would
    // build and compile a pattern on every call, and read a target name
    // holding '*', '?' or '[' as one.
    const QStringList beside = foldersIn(parent.path(), QStringLiteral(".") + target.fileName() + QLatin1Char('.'));
    const QString stalePrefix = unpackPrefix(target);
    const QString completePrefix = mergePrefix(target);
    for (const QString &stale : beside) {
        if (stale.startsWith(stalePrefix))
            removeFolder(parent.filePath(stale));
    }
    for (const QString &complete : beside) {
        if (!complete.startsWith(completePrefix))
            continue;
        const QString merged = FolderMerge::moveOver(parent.filePath(complete), target.absoluteFilePath());
        if (!merged.isEmpty()) {
            // Never tried again: what could not be merged goes.
            QDir(parent.filePath(complete)).removeRecursively();
            return merged;
        }
    }
    return {};
}

ZipExtractor::ZipExtractor(QObject *parent)
    : EventDispatcher(parent), m_worker(WorkerThreads::own(QStringLiteral("unzip")))
{
}

ZipExtractor::~ZipExtractor()
{
    dispose();
    m_worker.reset();
}

void ZipExtractor::extract(const QString &archive, const QString &folder)
{
    dispose();
    m_busy = true;
    m_unpacked = {};
    m_cancel = std::make_shared<std::atomic_bool>(false);
    const quint64 generation = m_generation;
    auto cancel = m_cancel;
    const Limits limits = m_limits;
    QPointer<ZipExtractor> self(this);
    m_worker->post([=]() -> WorkerThread::Continuation {
        const QFileInfo target(folder);
        std::optional<QString> error;
        QString staging;
        const QString stagingPrefix = unpackPrefix(target);
        if (QDir().mkpath(target.absolutePath())) {
            // What an extraction that was cut off (the process ended mid-way)
            // left goes first.
            recover(folder);
            QDir parent(target.absolutePath());
            QTemporaryDir stagingDir(parent.filePath(stagingPrefix + QStringLiteral("XXXXXX")));
            stagingDir.setAutoRemove(false);
            staging = stagingDir.path();
            if (!stagingDir.isValid())
                error = QStringLiteral("cannot create a staging folder beside %1").arg(folder);
        } else {
            error = QStringLiteral("cannot create folder %1").arg(target.absolutePath());
        }
        Unpacked unpacked;
        if (!error)
            error = unpack(archive, staging, limits, *cancel, unpacked);
        // Once the merge starts it runs to the end: an abandoned merge would
        // leave the target half updated.
        const bool abandoned = *cancel;
        if (!error && !abandoned) {
            // Renamed first: a complete staging folder is merged again by
            // recover() when this merge is cut off.
            const QString complete = QFileInfo(staging).absolutePath() + QLatin1Char('/') + mergePrefix(target)
                                   + QFileInfo(staging).fileName().mid(stagingPrefix.size());
            if (!QDir().rename(staging, complete)) {
                error = QStringLiteral("cannot rename %1").arg(staging);
            } else {
                staging = complete;
                const QString merged = FolderMerge::moveOver(staging, target.absoluteFilePath());
                if (!merged.isEmpty())
                    error = merged;
            }
        }
        if (!staging.isEmpty())
            removeFolder(staging);
        if (abandoned)
            return {};
        return [self, generation, error, unpacked] {
            if (!self || self->m_generation != generation)
                return;
            self->m_busy = false;
            self->m_unpacked = error ? Unpacked{} : unpacked;
            if (error) {
                ZipErrorEvent event(ERROR, *error);
                self->dispatchEvent(event);
            } else {
                Event event(COMPLETE);
                self->dispatchEvent(event);
            }
        };
    });
}

void ZipExtractor::dispose()
{
    if (m_cancel)
        *m_cancel = true;
    ++m_generation;
    m_busy = false;
}

} // namespace platform

#include "moc_ZipExtractor.cpp"
