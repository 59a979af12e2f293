#pragma once

#include "platform/events/EventDispatcher.h"

#include <atomic>
#include <memory>

namespace platform {

class WorkerThread;

// Unpacks zip archives on a worker thread of its own (which shares the
// writing and moving of a large archive's files out to a few helper threads)
// and reports on the event thread: COMPLETE, or a ZipErrorEvent ERROR.
//
// The entries are written into a fresh staging folder beside the target and
// moved over the target only when every one of them is out (FolderMerge):
// same-named files are replaced, files only in the target stay, and a failed
// or abandoned extraction leaves the target as it was. Before anything is
// written, every entry is checked: a name that ZipEntryNames refuses (an
// absolute path, a ".." step, a NUL byte, two entries of one name), a link
// or any other special file fails the whole extraction, so nothing lands
// outside the target and no file is written twice. One extractor at a time works on a target. A staging
// folder is renamed to mark it complete before its merge starts, so what a
// cut-off run left beside the target is told apart: an incomplete staging
// folder is removed, a complete one is merged (the update rolls forward).
// An archive that unpacks to more than its Limits allow is refused whole:
// the sizes its entries declare are checked first, the bytes actually
// written while they are written.
class ZipExtractor : public EventDispatcher {
    Q_OBJECT
public:
    static inline const QString COMPLETE = QStringLiteral("complete");
    static inline const QString ERROR = QStringLiteral("error");

    struct Limits {
        // The largest total of the unpacked entries.
        qint64 maxTotalBytes = qint64(512) * 1024 * 1024;
        // An entry that unpacks to more than ratioFloorBytes may be at most
        // maxRatio times its compressed size.
        qint64 ratioFloorBytes = qint64(1) * 1024 * 1024;
        qint64 maxRatio = 1000;
    };

    // What the last completed extraction wrote.
    struct Unpacked {
        qint64 files = 0;
        qint64 bytes = 0;
    };

    explicit ZipExtractor(QObject *parent = nullptr);

    // For the extractions started from now on.
    void setLimits(const Limits &limits) { m_limits = limits; }
    ~ZipExtractor() override;

    // A new start abandons the extraction in flight without an event.
    void extract(const QString &archive, const QString &folder);
    // Abandons the extraction in flight without an event.
    void dispose();

    bool busy() const { return m_busy; }
    // Set when COMPLETE is sent; zero before and after a failure.
    const Unpacked &unpacked() const { return m_unpacked; }

    // Finishes what a run that was cut off left beside `folder`: merges a
    // complete staging folder over it, removes incomplete ones. Run before
    // anything reads the folder; extract() runs it first as well. The empty
    // text on success, otherwise what went wrong (a complete folder that
    // cannot be merged is removed).
    static QString recover(const QString &folder);

private:
    std::unique_ptr<WorkerThread> m_worker;
    std::shared_ptr<std::atomic_bool> m_cancel;
    Limits m_limits;
    Unpacked m_unpacked;
    quint64 m_generation = 0;
    bool m_busy = false;
};

} // namespace platform
