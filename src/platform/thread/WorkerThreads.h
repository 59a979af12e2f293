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
    // For a job of a worker made of many pieces that do not depend on each
    // other (files to write or move): how many parts to run at once, one for
    // every `perPart` pieces, at least one and at most four.
    static int parts(size_t pieces, size_t perPart);
    // Splits `pieces` into `parts` consecutive runs and calls
    // run(part, begin, end) for each at once, part 0 on the calling thread
    // and each other one on a thread of its own that ends with it; returns
    // when all have ended.
    static void inParallel(int parts, size_t pieces, const std::function<void(int, size_t, size_t)> &run);
};

} // namespace platform
