#pragma once

#include "platform/files/AsyncFileWriter.h"

#include <QFile>

#include <atomic>
#include <memory>

namespace platform {

class WorkerThread;

// The file writer behind AsyncFileWriter::create(): the file is opened and
// written by a worker thread, one job at a time and in order, and each
// written slice is reported back to the event thread as a queued call.
class ThreadedFileWriter : public AsyncFileWriter {
    Q_OBJECT
public:
    // Large writes are cut into slices of this size, each reported.
    static constexpr qint64 SLICE = 1 << 20;

    explicit ThreadedFileWriter(QObject *parent = nullptr);
    ~ThreadedFileWriter() override;

    void open(const QString &path, OpenMode mode = OpenMode::Replace) override;
    void write(const QByteArray &bytes) override;
    void close() override;
    qint64 bytesPending() const override;

private:
    // Opens m_file on `path` in `mode`; on the worker, or in close() for an
    // open the worker never started.
    bool openFile(const QString &path, OpenMode mode);
    void postSlice(const QByteArray &bytes, qint64 offset, qint64 size);

    // Touched by the worker's jobs, and by close() once the worker is gone.
    QFile m_file;
    std::atomic<bool> m_failed{false};   // later jobs do nothing
    std::atomic<bool> m_closing{false};  // close() began: writes not yet started do nothing
    std::atomic<int> m_opensNotRun{0};
    std::atomic<qint64> m_pending{0};
    QString m_lastOpenPath;
    OpenMode m_lastOpenMode = OpenMode::Replace;
    // Declared last: it is gone (joined) before the state its jobs touch.
    std::unique_ptr<WorkerThread> m_worker;
};

} // namespace platform
