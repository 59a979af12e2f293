/*
 * Covers two uses of worker threads: long-lived ones that take posted jobs, and a parallel loop
 * that splits a range of pieces into parts. A posted job runs on its worker and returns a
 * continuation, which needs the poster's event loop to run. The parallel loop has finished its
 * work when it returns.
 */
#include "platform/thread/WorkerThreads.h"

#include "support/LoopHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

using platform::WorkerThread;
using platform::WorkerThreads;

TEST(WorkerThreads, CountsOwnThreadsWhileTheyLiveAndGivesOneThreadPerSharedName)
{
    // Counts are compared with this start value, since other workers may already live in the
    // process.
    const int before = WorkerThreads::count();
    auto own = WorkerThreads::own("test own");
    EXPECT_EQ(WorkerThreads::count(), before + 1);

    const auto shared = WorkerThreads::shared("test shared");
    const int withShared = WorkerThreads::count();
    EXPECT_EQ(WorkerThreads::shared("test shared"), shared);
    EXPECT_EQ(WorkerThreads::count(), withShared);

    bool ran = false;
    own->post([&]() -> WorkerThread::Continuation { return [&] { ran = true; }; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return ran; })) << "the continuation comes back to this thread";
    own.reset();
    EXPECT_EQ(WorkerThreads::count(), withShared - 1);
}

TEST(WorkerThreads, InParallelRunsConsecutiveRunsOfThePiecesEachOnAThreadOfItsOwn)
{
    const struct {
        size_t pieces;
        int parts;
    } cases[] = {{0, 1}, {63, 1}, {64, 1}, {130, 2}, {1001, 4}, {100000, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pieces);
        // With 64 pieces as the smallest share, 130 give 2 parts. 1001 would fill 15, but the
        // expected number stays at 4.
        ASSERT_EQ(WorkerThreads::parts(c.pieces, 64), c.parts);
        std::vector<int> done(c.pieces, 0);
        std::vector<std::thread::id> ranOn(static_cast<size_t>(c.parts));
        std::vector<size_t> begins(static_cast<size_t>(c.parts));
        // The parts run at the same time without a lock; this works because each writes its own
        // slots and its own range of done.
        WorkerThreads::inParallel(c.parts, c.pieces, [&](int part, size_t begin, size_t end) {
            ranOn[size_t(part)] = std::this_thread::get_id();
            begins[size_t(part)] = begin;
            for (size_t i = begin; i < end; ++i)
                ++done[i];
        });
        EXPECT_EQ(std::count(done.begin(), done.end(), 1), std::ptrdiff_t(c.pieces)) << "every piece once";
        EXPECT_TRUE(std::is_sorted(begins.begin(), begins.end()));
        EXPECT_EQ(ranOn[0], std::this_thread::get_id()) << "part 0 runs on the calling thread";
        EXPECT_EQ(std::set<std::thread::id>(ranOn.begin(), ranOn.end()).size(), size_t(c.parts));
    }
}
