#pragma once

#include "platform/thread/WorkerThread.h"

#include <QString>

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
};

} // namespace platform
