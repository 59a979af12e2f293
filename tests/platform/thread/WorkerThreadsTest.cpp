#include "platform/thread/WorkerThreads.h"

#include "support/LoopHelpers.h"

#include <gtest/gtest.h>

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
