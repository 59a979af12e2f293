#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QObject;
class QThread;

namespace platform {

// A thread of its own that runs posted jobs one after another, in order. A
// job returns what is to happen next on the thread that created the worker
// (or nothing); that continuation arrives there as a queued call. The
// destructor lets the running job finish, drops the jobs not yet started and
// every continuation not yet delivered. Made by WorkerThreads only.
class WorkerThread {
public:
    using Continuation = std::function<void()>;
    using Job = std::function<Continuation()>;

    ~WorkerThread();

    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    void post(Job job);

private:
    friend class WorkerThreads;
    explicit WorkerThread(const QString &name);

    static inline std::atomic<int> s_alive{0};

    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_worker; // lives on m_thread
    std::unique_ptr<QObject> m_home;   // lives on the creating thread
};

} // namespace platform
