#pragma once

#include "platform/thread/WorkerThread.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform {

// Where the platform's worker threads come from, and the one place that
// knows how many exist. A piece whose work must not wait behind others' (a
// database connection, an extraction) gets a thread of its own; pieces that
// only queue short jobs share a named thread, kept for the rest of the
// process, so a queue of downloads does not start a thread per file.
class WorkerThreads {
public:
    static std::unique_ptr<WorkerThread> own(const QString &name);
    // The one thread of that name; made on first use.
    static std::shared_ptr<WorkerThread> shared(const QString &name);
    // Worker threads that exist right now, own and shared.
    static int count();
    // Runs part(0) to part(parts - 1) at once, part 0 on the calling thread
    // and each other one on a thread of its own that ends with it; returns
    // when all have ended. For a job of a worker that waits on the disk in
    // pieces that do not depend on each other.
    static void inParallel(int parts, const std::function<void(int)> &part);
};

} // namespace platform
