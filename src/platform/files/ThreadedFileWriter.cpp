#include "platform/files/ThreadedFileWriter.h"

#include "platform/thread/WorkerThreads.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>

namespace platform {

struct ThreadedFileWriter::State {
    // Held by each job while it runs, and by close() to wait for the one in
    // progress.
    QMutex lock;
    QFile file;
    std::atomic<bool> failed{false};  // later jobs do nothing
    std::atomic<bool> closing{false}; // close() began: jobs not yet started do nothing, no report is delivered
    std::atomic<int> opensNotRun{0};
    std::atomic<qint64> pending{0};

    // Opens the file on `path` in `mode`.
    bool openFile(const QString &path, OpenMode mode)
    {
        file.setFileName(path);
        const QIODevice::OpenMode how = mode == OpenMode::Append ? QIODevice::Append : QIODevice::Truncate;
        return file.open(QIODevice::WriteOnly | how | QIODevice::Unbuffered);
    }
};

ThreadedFileWriter::ThreadedFileWriter(QObject *parent)
    : AsyncFileWriter(parent), m_state(std::make_shared<State>()),
      m_worker(WorkerThreads::shared(QStringLiteral("file writer")))
{
}

ThreadedFileWriter::~ThreadedFileWriter()
{
    close();
}

void ThreadedFileWriter::open(const QString &path, OpenMode mode)
{
    if (m_closed)
        return;
    m_lastOpenPath = path;
    m_lastOpenMode = mode;
    ++m_state->opensNotRun;
    m_worker->post([this, state = m_state, path, mode]() -> WorkerThread::Continuation {
        QMutexLocker lock(&state->lock);
        --state->opensNotRun;
        if (state->closing || state->openFile(path, mode))
            return {};
        state->failed = true;
        const QString message = QStringLiteral("cannot open %1: %2").arg(path, state->file.errorString());
        // A closed writer may be gone; it is closed before it goes.
        return [this, state, message] {
            if (!state->closing)
                emit ioError(message);
        };
    });
}

void ThreadedFileWriter::write(const QByteArray &bytes)
{
    if (m_closed || m_state->failed)
        return;
    m_state->pending += bytes.size();
    m_handed += bytes.size();
    // One job per slice, each sharing `bytes`; an empty write is one job
    // that only reports.
    qint64 offset = 0;
    do {
        const qint64 size = std::min<qint64>(SLICE, bytes.size() - offset);
        postSlice(bytes, offset, size);
        offset += size;
    } while (offset < bytes.size());
}

void ThreadedFileWriter::postSlice(const QByteArray &bytes, qint64 offset, qint64 size)
{
    const qint64 through = m_posted += size;
    m_worker->post([this, state = m_state, bytes, offset, size, through]() -> WorkerThread::Continuation {
        QMutexLocker lock(&state->lock);
        if (state->failed || state->closing)
            return {};
        if (size > 0 && state->file.write(bytes.constData() + offset, size) != size) {
            state->failed = true;
            const QString message =
                QStringLiteral("cannot write %1: %2").arg(state->file.fileName(), state->file.errorString());
            return [this, state, message] {
                if (!state->closing)
                    emit ioError(message);
            };
        }
        state->pending -= size;
        return [this, state, through] {
            if (!state->closing)
                emit outputProgress(m_handed - through);
        };
    });
}

void ThreadedFileWriter::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // The job in progress finishes; this writer's jobs not yet started and
    // its reports not yet delivered come to nothing.
    QMutexLocker lock(&m_state->lock);
    m_state->closing = true;
    m_state->pending = 0;
    // An open not yet carried out still happens: the file exists, as open()
    // promised.
    if (m_state->opensNotRun > 0)
        m_state->openFile(m_lastOpenPath, m_lastOpenMode);
    m_state->file.close();
}

qint64 ThreadedFileWriter::bytesPending() const
{
    return m_state->pending.load();
}

} // namespace platform

#include "moc_ThreadedFileWriter.cpp"
