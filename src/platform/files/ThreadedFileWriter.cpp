#include "platform/files/ThreadedFileWriter.h"

#include "platform/thread/WorkerThread.h"

#include <algorithm>

namespace platform {

ThreadedFileWriter::ThreadedFileWriter(QObject *parent)
    : AsyncFileWriter(parent), m_worker(std::make_unique<WorkerThread>(QStringLiteral("file writer")))
{
}

ThreadedFileWriter::~ThreadedFileWriter()
{
    close();
}

bool ThreadedFileWriter::openFile(const QString &path, OpenMode mode)
{
    m_file.setFileName(path);
    const QIODevice::OpenMode how = mode == OpenMode::Append ? QIODevice::Append : QIODevice::Truncate;
    return m_file.open(QIODevice::WriteOnly | how | QIODevice::Unbuffered);
}

void ThreadedFileWriter::open(const QString &path, OpenMode mode)
{
    if (!m_worker)
        return;
    m_lastOpenPath = path;
    m_lastOpenMode = mode;
    ++m_opensNotRun;
    m_worker->post([this, path, mode]() -> WorkerThread::Continuation {
        --m_opensNotRun;
        if (openFile(path, mode))
            return {};
        m_failed = true;
        const QString message = QStringLiteral("cannot open %1: %2").arg(path, m_file.errorString());
        return [this, message] { emit ioError(message); };
    });
}

void ThreadedFileWriter::write(const QByteArray &bytes)
{
    if (!m_worker || m_failed)
        return;
    m_pending += bytes.size();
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
    m_worker->post([this, bytes, offset, size]() -> WorkerThread::Continuation {
        if (m_failed || m_closing)
            return {};
        if (size > 0 && m_file.write(bytes.constData() + offset, size) != size) {
            m_failed = true;
            const QString message = QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_file.errorString());
            return [this, message] { emit ioError(message); };
        }
        const qint64 left = m_pending -= size;
        return [this, left] { emit outputProgress(left); };
    });
}

void ThreadedFileWriter::close()
{
    if (!m_worker)
        return;
    // The running job finishes; the jobs not yet started and the reports not
    // yet delivered go with the worker.
    m_closing = true;
    m_worker.reset();
    m_pending = 0;
    // An open not yet carried out still happens: the file exists, as open()
    // promised.
    if (m_opensNotRun > 0)
        openFile(m_lastOpenPath, m_lastOpenMode);
    m_file.close();
}

qint64 ThreadedFileWriter::bytesPending() const
{
    return m_pending.load();
}

} // namespace platform
