/*
 * Makes worker threads, owned by the caller or kept in a table by name, and splits work over
 * short-lived helper threads. One lock guards the table, both for lookups and for the clearing at
 * application end. Splitting work uses neither the table nor WorkerThread.
 */
#include "platform/thread/WorkerThreads.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <thread>
#include <vector>

namespace platform {

namespace {
QMutex s_sharedLock;

QHash<QString, std::shared_ptr<WorkerThread>> &sharedThreads()
{
    static QHash<QString, std::shared_ptr<WorkerThread>> threads;
    return threads;
}

// The shared threads end with the application object, while Qt is still
// whole; the last user may hold one a little longer.
void endSharedThreads()
{
    QMutexLocker lock(&s_sharedLock);
    sharedThreads().clear();
}
} // namespace

std::unique_ptr<WorkerThread> WorkerThreads::own(const QString &name)
{
    return std::unique_ptr<WorkerThread>(new WorkerThread(name));
}

std::shared_ptr<WorkerThread> WorkerThreads::shared(const QString &name)
{
    QMutexLocker lock(&s_sharedLock);
    std::shared_ptr<WorkerThread> &thread = sharedThreads()[name];
    if (!thread) {
        // The lookup has already inserted the empty entry, so a size of 1 means the first name.
        if (sharedThreads().size() == 1 && QCoreApplication::instance())
            qAddPostRoutine(endSharedThreads);
        thread.reset(new WorkerThread(name));
    }
    return thread;
}

int WorkerThreads::count()
{
    return WorkerThread::s_alive.load();
}

int WorkerThreads::parts(size_t pieces, size_t perPart)
{
    constexpr size_t kMostParts = 4;
    // With 4 per part, 10 pieces give 2 parts and 3 pieces give 0, raised to 1.
    return int(std::clamp<size_t>(pieces / std::max<size_t>(perPart, 1), 1, kMostParts));
}

void WorkerThreads::inParallel(int parts, size_t pieces, const std::function<void(int, size_t, size_t)> &run)
{
    const auto part = [&](int i) {
        // Neighbours share a boundary, so no piece is lost: 10 pieces in 3 parts run as 0-3, 3-6
        // and 6-10.
        run(i, pieces * size_t(i) / size_t(parts), pieces * size_t(i + 1) / size_t(parts));
    };
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(std::max(parts - 1, 0)));
    for (int i = 1; i < parts; ++i)
        helpers.emplace_back(part, i);
    if (parts > 0)
        part(0);
    for (std::thread &helper : helpers)
        helper.join();
}

} // namespace platform
