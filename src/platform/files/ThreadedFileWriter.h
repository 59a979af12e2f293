#pragma once

#include "platform/files/AsyncFileWriter.h"

#include <memory>

namespace platform {

class WorkerThread;

// The file writer behind AsyncFileWriter::create(): the file is opened and
// written on the file writers' shared worker thread, one job at a time and
// in order, and each written slice is reported back to the event thread as
// a queued call.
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
    // The file and the flags that this writer's jobs touch; the jobs share
    // it, so one still queued when the writer is gone finds it closed.
    struct State;

    void postSlice(const QByteArray &bytes, qint64 offset, qint64 size);

    std::shared_ptr<State> m_state;
    std::shared_ptr<WorkerThread> m_worker;
    QString m_lastOpenPath;
    OpenMode m_lastOpenMode = OpenMode::Replace;
    // Bytes handed to write(), and bytes up to the end of the last slice
    // posted: a slice's report tells what is handed and not yet written
    // once it is written, whatever the worker has done since.
    qint64 m_handed = 0;
    qint64 m_posted = 0;
    bool m_closed = false;
};

} // namespace platform
