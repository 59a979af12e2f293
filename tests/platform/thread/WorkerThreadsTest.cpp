#include "platform/thread/WorkerThreads.h"

#include "support/LoopHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using platform::WorkerThread;
using platform::WorkerThreads;

TEST(WorkerThreads, CountsOwnThreadsWhileTheyLiveAndGivesOneThreadPerSharedName)
{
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

TEST(WorkerThreads, InParallelRunsEveryPartOnceEachOnAThreadOfItsOwn)
{
    for (const int parts : {0, 1, 4}) {
        std::vector<std::thread::id> ranOn(static_cast<size_t>(parts));
        std::atomic<int> runs{0};
        WorkerThreads::inParallel(parts, [&](int part) {
            ranOn[size_t(part)] = std::this_thread::get_id();
            ++runs;
        });
        EXPECT_EQ(runs, parts);
        if (parts > 0) {
            EXPECT_EQ(ranOn[0], std::this_thread::get_id()) << "part 0 runs on the calling thread";
        }
        EXPECT_EQ(std::set<std::thread::id>(ranOn.begin(), ranOn.end()).size(), size_t(parts));
    }
}
