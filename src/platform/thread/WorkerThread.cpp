#include "platform/thread/WorkerThread.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace platform {

WorkerThread::WorkerThread(const QString &name)
    : m_thread(std::make_unique<QThread>()), m_worker(std::make_unique<QObject>()),
      m_home(std::make_unique<QObject>())
{
    m_thread->setObjectName(name);
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
    ++s_alive;
}

WorkerThread::~WorkerThread()
{
    m_thread->quit();
    m_thread->wait();
    // Jobs never started are discarded with the object they were posted to;
    // so are continuations still queued for the home object.
    m_worker.reset();
    m_home.reset();
    --s_alive;
}

void WorkerThread::post(Job job)
{
    QObject *home = m_home.get();
    QMetaObject::invokeMethod(
        m_worker.get(),
        [home, job = std::move(job)] {
            Continuation next = job();
            // The home object outlives the thread (the destructor joins
            // first), so posting to it from here is safe.
            if (next)
                QMetaObject::invokeMethod(home, std::move(next), Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace platform
