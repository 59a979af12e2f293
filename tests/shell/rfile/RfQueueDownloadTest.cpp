/*
 * Runs the download queue against a local HTTP server and a temporary folder and checks retries,
 * duplicates, stopping and disposing. The queue starts work only at an ENTER_FRAME event. In the
 * fixture that event comes from a bare dispatcher, so a test decides with tick() when a download
 * or a retry may begin, while the event loop carries the transfer. Completed records and started
 * attempts are collected and compared with the queue's own counters. The last test uses the shared
 * queue, which ticks with a real stage.
 */
#include "rfile/RfConfig.h"
#include "rfile/RfQueueDownload.h"

#include "Common.h"
#include "CustomEvent.h"
#include "Int21h.h"
#include "support/TestFiles.h"
#include "support/LoopHelpers.h"
#include "support/TestHttpServer.h"
#include "support/TestPlatform.h"

#include "platform/display/Stage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::HttpAnswer;
using testsupport::waitUntil;

namespace {
// Cut in the middle of the body. (A connection closed before any answer is
// sent again once by the HTTP client itself.)
HttpAnswer broken()
{
    // Promises 100 bytes and sends 4, so the client can tell that the body is incomplete when the
    // connection drops.
    return HttpAnswer(200).contentLength(100).chunk("part").pause(20).drop();
}

} // namespace

class RfQueueDownloadTest : public ::testing::Test {
protected:
    RfQueueDownloadTest()
    {
        // The event carries the record as a shared pointer, so a test can check that it gets back
        // the very object it queued and not an equal one.
        queue.addEventListener(RfQueueDownload::DOWNLOAD_COMPLETED, &owner, [this](platform::Event &e) {
            completed.push_back(static_cast<CustomEvent &>(e).args().value<RfSynchFilePtr>());
        });
        queue.addEventListener(RfQueueDownload::DOWNLOAD_INIT, &owner, [this](platform::Event &) { ++inits; });
    }

    void tick()
    {
        // The event is dispatched directly, so a download that this frame starts is already in
        // progress when the call returns.
        platform::Event e(platform::Stage::ENTER_FRAME);
        frames.dispatchEvent(e);
    }
    // Ticks every millisecond until `condition` holds.
    bool tickUntil(const std::function<bool()> &condition)
    {
        // The frame comes before the check, so the condition also sees what this very tick has
        // done.
        return waitUntil([&] {
            tick();
            return condition();
        });
    }
    // The path without its slash becomes the local file name: /bad is kept as bad in the temporary
    // folder.
    RfSynchFilePtr record(const QByteArray &path, double policy = -2)
    {
        auto file = std::make_shared<RfSynchFile>(server.url(QString::fromLatin1(path)),
                                                  dir.filePath(QString::fromLatin1(path.mid(1))));
        file->downloadCachePolicy = policy;
        return file;
    }

    testsupport::TestPlatform platform;
    testsupport::TestHttpServer server;
    QTemporaryDir dir;
    platform::EventDispatcher frames;
    // Declared after the dispatcher it points to, and therefore destroyed before it.
    RfQueueDownload queue{&frames};
    QObject owner;
    std::vector<RfSynchFilePtr> completed;
    // Attempts of the whole-body downloader (a streamed one announces twice);
    // the server's request count is no measure, since the HTTP client sends a
    // request again by itself when a connection breaks.
    int inits = 0;
};

TEST_F(RfQueueDownloadTest, ThreeFailedAttemptsAreAnnouncedOnce)
{
    server.answer("/bad", broken());
    auto file = record("/bad");
    queue.append(file);
    queue.start(false, false);

    tick();
    EXPECT_EQ(file->downloadStatus, RfSynchFile::DOWNLOAD_STATUS_PROGRESS);
    // Waits without ticking, so the first attempt can fail but the second cannot begin.
    ASSERT_TRUE(waitUntil([&] { return file->downloadStatus == RfSynchFile::DOWNLOAD_STATUS_NULL; }));
    EXPECT_EQ(queue.countQueue(), 1) << "waits in the queue for its next attempt";
    testsupport::spinFor(100);
    EXPECT_EQ(inits, 1) << "retries start at frame ticks only";

    ASSERT_TRUE(tickUntil([&] { return !completed.empty(); }));
    // More loop time and five more ticks would bring out a fourth attempt or a second
    // announcement.
    testsupport::spinFor(50);
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(inits, 3);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed.front(), file);
    EXPECT_EQ(file->downloadStatus, RfSynchFile::DOWNLOAD_STATUS_KO);
    // Errors are counted by file and not by attempt, so three failed attempts make one.
    EXPECT_EQ(queue.errorCount(), 1);
    EXPECT_EQ(queue.successCount(), 0);
    EXPECT_EQ(queue.countQueue(), 0);
    EXPECT_EQ(queue.countDone(), 0) << "done files not kept";
    EXPECT_FALSE(QFile::exists(file->localPath));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no temporary file left";
}

TEST_F(RfQueueDownloadTest, RetriedFileSucceedsAndIsKeptAsDone)
{
    // Stalls end in the idle time-out, which the client does not retry by itself.
    const double tmo = RfConfig::defaultTmo;
    // The time-out is static and shared with the other tests, so it is put back once the download
    // is over. The short value keeps the two stalled attempts from holding up the test.
    RfConfig::defaultTmo = 200;
    // Answers for one address are used up in order: two that stall after 2 of 10 bytes, then a
    // whole body.
    server.answer("/flaky", HttpAnswer(200).contentLength(10).chunk("ab").stall());
    server.answer("/flaky", HttpAnswer(200).contentLength(10).chunk("ab").stall());
    server.answer("/flaky", HttpAnswer::body("third time"));
    auto file = record("/flaky");
    queue.append(file);
    // The second argument keeps finished records in the done list, which findInDone and the last
    // append depend on.
    queue.start(false, true);
    ASSERT_TRUE(tickUntil([&] { return !completed.empty(); }));
    RfConfig::defaultTmo = tmo;
    EXPECT_EQ(inits, 3);
    EXPECT_EQ(server.count("/flaky"), 3);
    EXPECT_EQ(file->downloadStatus, RfSynchFile::DOWNLOAD_STATUS_OK);
    EXPECT_EQ(testsupport::readOrMissing(file->localPath), "third time");
    EXPECT_EQ(queue.successCount(), 1);
    EXPECT_EQ(queue.countDone(), 1);
    EXPECT_EQ(queue.findInDone(*file), 0);

    queue.append(record("/flaky")); // finished successfully: nothing to do
    EXPECT_EQ(queue.countQueue(), 0);
}

TEST_F(RfQueueDownloadTest, AppendingAvoidsDuplicatesAndRequeuesFailures)
{
    auto a = record("/a");
    auto b = record("/b");
    queue.append(a);
    // A different object with the same address and local path counts as the same file, so the
    // queue ends up with two entries and not three.
    queue.append(record("/a"));
    queue.append(b);
    EXPECT_EQ(queue.countQueue(), 2);
    queue.appendToHead(record("/b"));
    EXPECT_EQ(queue.findInQueue(*b), 0) << "a queued file moves to the head";
    EXPECT_EQ(queue.findInQueue(*a), 1);
    auto c = record("/c");
    queue.appendToHead(c);
    EXPECT_EQ(queue.findInQueue(*c), 0);
    EXPECT_EQ(queue.findInQueue(*record("/none")), -1);

    // A file that failed for good, with done files kept, comes back as the earlier record.
    queue.dispose();
    server.answer("/bad", broken());
    auto bad = record("/bad");
    queue.append(bad);
    queue.start(false, true);
    ASSERT_TRUE(tickUntil([&] { return !completed.empty(); }));
    ASSERT_EQ(queue.findInDone(*bad), 0);
    ASSERT_EQ(bad->downloadStatus, RfSynchFile::DOWNLOAD_STATUS_KO);
    // The new record only serves to find the old one: the failed record moves from the done list
    // back into the queue.
    queue.append(record("/bad"));
    EXPECT_EQ(queue.countDone(), 0);
    ASSERT_EQ(queue.countQueue(), 1);
    EXPECT_EQ(queue.findInQueue(*bad), 0);
    // Three attempts are used up and the counter stands at 4, beyond what a fresh record may use,
    // so one more failure is final and no retry follows.
    EXPECT_EQ(bad->tentativiFatti, 4u);
    const int before = inits;
    // The first failure is still in the list, so the second announcement makes two.
    ASSERT_TRUE(tickUntil([&] { return completed.size() == 2; }));
    EXPECT_EQ(completed.back(), bad);
    EXPECT_EQ(inits - before, 1) << "its counter went on: one more attempt";
}

TEST_F(RfQueueDownloadTest, ExistingLocalCopyIsReportedAtOnce)
{
    auto file = record("/have", 0);
    {
        QFile f(file->localPath);
        f.open(QIODevice::WriteOnly);
        f.write("mine");
    }
    queue.append(file);
    queue.start(true, false);
    // A single tick is enough without the event loop, because the completion is announced during
    // the tick itself.
    tick();
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(file->downloadStatus, RfSynchFile::DOWNLOAD_STATUS_OK);
    EXPECT_EQ(server.requests().size(), 0);
    EXPECT_EQ(testsupport::readOrMissing(file->localPath), "mine");
}

TEST_F(RfQueueDownloadTest, StopLetsTheCurrentDownloadFinish)
{
    // The two halves come 100 ms apart, so the file is still unfinished when stop() is called
    // right after the tick.
    server.answer("/one", HttpAnswer(200).chunk("1").pause(100).chunk("2"));
    server.answer("/two", HttpAnswer::body("two"));
    auto one = record("/one");
    queue.append(one);
    queue.append(record("/two"));
    queue.start(true, false);
    tick();
    queue.stop();
    ASSERT_TRUE(waitUntil([&] { return !completed.empty(); }));
    // These ticks would start /two if the queue were still running.
    for (int i = 0; i < 3; ++i)
        tick();
    testsupport::spinFor(50);
    EXPECT_EQ(completed.size(), 1u);
    EXPECT_EQ(testsupport::readOrMissing(one->localPath), "12");
    EXPECT_EQ(server.count("/two"), 0) << "no new start after stop";
    // The waiting file stays queued after stop(), whereas dispose() empties the queue.
    EXPECT_EQ(queue.countQueue(), 1);
}

TEST_F(RfQueueDownloadTest, DisposeDropsTheCurrentDownloadAndTheQueue)
{
    server.answer("/slow", HttpAnswer(200).chunk("a").pause(200).chunk("b"));
    auto slow = record("/slow");
    queue.append(slow);
    queue.append(record("/next"));
    queue.start(true, false);
    tick();
    // Waits until the server has the request, so that dispose() meets a transfer that is under
    // way.
    ASSERT_TRUE(waitUntil([&] { return server.count("/slow") == 1; }));
    queue.dispose();
    EXPECT_EQ(queue.countQueue(), 0);
    // Longer than the 200 ms pause, so the second half has had time to arrive and cause an event
    // or a file.
    testsupport::spinFor(350);
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_TRUE(completed.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(RfQueueDownloadRootTest, SharedQueueTicksWithTheRootSurface)
{
    testsupport::TestPlatform platform;
    QTemporaryDir dir;
    const QString local = dir.filePath("kept");
    {
        QFile f(local);
        f.open(QIODevice::WriteOnly);
    }
    platform::Stage stage(QSize(100, 100));
    // The root stage has to be in place before the shared queue is started, since nothing in this
    // test sends ticks by hand.
    Common::init(&stage);
    RfQueueDownload &queue = RfQueueDownload::that();
    int completed = 0;
    QObject owner;
    queue.addEventListener(RfQueueDownload::DOWNLOAD_COMPLETED, &owner, [&](platform::Event &) { ++completed; });
    queue.start(true, false);
    // Appended to a queue that is already started; a later tick of the stage picks the record up
    // without a further call.
    queue.append(std::make_shared<RfSynchFile>("http://127.0.0.1:1/kept", local));
    EXPECT_TRUE(waitUntil([&] { return completed == 1; }));
    // The shared queue outlives this test and its stage, so it is left empty.
    queue.dispose();
}
