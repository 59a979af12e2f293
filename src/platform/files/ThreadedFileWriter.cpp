#include "platform/files/ThreadedFileWriter.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <deque>

namespace platform {

struct ThreadedFileWriter::State {
    struct Job {
        enum Kind { Open, Write } kind;
        QString path;
        QByteArray bytes;
    };

    QMutex mutex;
    QWaitCondition idle;
    std::deque<Job> jobs;
    bool running = false;   // a worker is taking jobs
    bool closed = false;    // close() was called: no job starts, no report goes out
    bool failed = false;    // an error was reported: later writes are dropped
    ThreadedFileWriter *owner = nullptr;
    std::atomic<qint64> pending{0};
    QFile file; // touched by the worker while running, by close() once idle

    static QThreadPool &pool()
    {
        static QThreadPool p;
        return p;
    }

    // Posts a report to the owner on the event thread; the owner is checked
    // under the mutex here, and `closed` again on arrival.
    void post(const std::shared_ptr<State> &self, std::function<void(ThreadedFileWriter *)> report)
    {
        QMutexLocker lock(&mutex);
        if (closed || !owner)
            return;
        ThreadedFileWriter *target = owner;
        QMetaObject::invokeMethod(
            target,
            [self, target, report = std::move(report)] {
                if (!self->closed)
                    report(target);
            },
            Qt::QueuedConnection);
    }

    void fail(const std::shared_ptr<State> &self, const QString &message)
    {
        {
            QMutexLocker lock(&mutex);
            failed = true;
            jobs.clear();
        }
        post(self, [message](ThreadedFileWriter *w) { emit w->ioError(message); });
    }

    // Runs on a worker thread until the job queue is empty.
    static void run(const std::shared_ptr<State> &self)
    {
        for (;;) {
            Job job;
            {
                QMutexLocker lock(&self->mutex);
                if (self->jobs.empty() || self->closed) {
                    self->running = false;
                    self->idle.wakeAll();
                    return;
                }
                job = std::move(self->jobs.front());
                self->jobs.pop_front();
            }
            if (job.kind == Job::Open)
                self->doOpen(self, job.path);
            else
                self->doWrite(self, job.bytes);
        }
    }

    void doOpen(const std::shared_ptr<State> &self, const QString &path)
    {
        file.setFileName(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            fail(self, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    }

    void doWrite(const std::shared_ptr<State> &self, const QByteArray &bytes)
    {
        qint64 offset = 0;
        while (offset < bytes.size()) {
            const qint64 n = std::min<qint64>(SLICE, bytes.size() - offset);
            if (file.write(bytes.constData() + offset, n) != n) {
                fail(self, QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
                return;
            }
            offset += n;
            const qint64 left = pending -= n;
            post(self, [left](ThreadedFileWriter *w) { emit w->outputProgress(left); });
            QMutexLocker lock(&mutex);
            if (closed)
                return;
        }
        if (bytes.isEmpty()) {
            const qint64 left = pending.load();
            post(self, [left](ThreadedFileWriter *w) { emit w->outputProgress(left); });
        }
    }
};

ThreadedFileWriter::ThreadedFileWriter(QObject *parent)
    : AsyncFileWriter(parent), m_state(std::make_shared<State>())
{
    m_state->owner = this;
}

ThreadedFileWriter::~ThreadedFileWriter()
{
    close();
}

void ThreadedFileWriter::open(const QString &path)
{
    QMutexLocker lock(&m_state->mutex);
    if (m_state->closed)
        return;
    m_state->jobs.push_back({State::Job::Open, path, {}});
    if (!m_state->running) {
        m_state->running = true;
        State::pool().start([state = m_state] { State::run(state); });
    }
}

void ThreadedFileWriter::write(const QByteArray &bytes)
{
    QMutexLocker lock(&m_state->mutex);
    if (m_state->closed || m_state->failed)
        return;
    m_state->pending += bytes.size();
    m_state->jobs.push_back({State::Job::Write, {}, bytes});
    if (!m_state->running) {
        m_state->running = true;
        State::pool().start([state = m_state] { State::run(state); });
    }
}

void ThreadedFileWriter::close()
{
    QMutexLocker lock(&m_state->mutex);
    if (m_state->closed)
        return;
    m_state->closed = true;
    m_state->owner = nullptr;
    // Writes not yet started are dropped, but an open not yet started still
    // happens: the file exists, empty, as open() promised.
    QString unopened;
    if (!m_state->jobs.empty() && m_state->jobs.front().kind == State::Job::Open)
        unopened = m_state->jobs.front().path;
    m_state->jobs.clear();
    while (m_state->running)
        m_state->idle.wait(&m_state->mutex);
    m_state->pending = 0;
    if (!unopened.isEmpty()) {
        m_state->file.setFileName(unopened);
        m_state->file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    m_state->file.close();
}

qint64 ThreadedFileWriter::bytesPending() const
{
    return m_state->pending.load();
}

} // namespace platform
