/*
 * A ThreadedFileWriter queues writes and puts them in a file on a worker thread shared by all
 * writers, slice by slice. Progress and errors come back as signals, so the tests spin the event
 * loop until they arrive. Closing matters most: it drops what is queued, silences further reports
 * and still leaves an opened file behind.
 */
#include "platform/files/ThreadedFileWriter.h"
#include "platform/thread/WorkerThreads.h"

#include "support/TestFiles.h"
#include "support/LoopHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::ThreadedFileWriter;
using testsupport::waitUntil;

TEST(ThreadedFileWriterTest, WritesInOrderAndReportsEachSlice)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.bin");
    {
        QFile old(path);
        old.open(QIODevice::WriteOnly);
        // Longer than the new content, which is two slices and 15 bytes, so leftovers would show
        // if open did not empty the file.
        old.write(QByteArray(5 * ThreadedFileWriter::SLICE, 'z'));
    }
    ThreadedFileWriter writer;
    std::vector<qint64> reports;
    QObject::connect(&writer, &ThreadedFileWriter::outputProgress, [&](qint64 p) { reports.push_back(p); });
    const QByteArray big(2 * ThreadedFileWriter::SLICE + 10, 'b');
    writer.open(path);
    writer.write("head-");
    writer.write(big);
    // A write of no bytes still gives a report of its own.
    writer.write(QByteArray());
    ASSERT_TRUE(waitUntil([&] { return reports.size() == 5; }));
    // head, three slices of the big write, the empty write
    EXPECT_EQ(reports, (std::vector<qint64>{qint64(big.size()), ThreadedFileWriter::SLICE + 10, 10, 0, 0}));
    EXPECT_EQ(writer.bytesPending(), 0);
    writer.close();
    EXPECT_EQ(testsupport::readAll(path), "head-" + big) << "opened empty, written in order";
}

TEST(ThreadedFileWriterTest, OpenFailureIsReportedOnceAndLaterWritesAreDropped)
{
    QTemporaryDir dir;
    ThreadedFileWriter writer;
    QStringList errors;
    int reports = 0;
    QObject::connect(&writer, &ThreadedFileWriter::ioError, [&](const QString &m) { errors << m; });
    QObject::connect(&writer, &ThreadedFileWriter::outputProgress, [&] { ++reports; });
    writer.open(dir.filePath("missing/folder/out.bin"));
    // May be queued before the failure is known, so it must be dropped without a report or an
    // error of its own.
    writer.write("abc");
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    writer.write("def");
    // Gives a second error or a late report time to arrive before the counts are checked.
    testsupport::spinFor(50);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(reports, 0);
}

TEST(ThreadedFileWriterTest, CloseDropsWhatIsNotWrittenAndReportsNothingMore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.bin");
    ThreadedFileWriter writer;
    int reports = 0;
    QObject::connect(&writer, &ThreadedFileWriter::outputProgress, [&] { ++reports; });
    writer.open(path);
    // Large enough that close is likely to come while slices are still waiting; the checks hold
    // however many were written.
    writer.write(QByteArray(64 * ThreadedFileWriter::SLICE, 'a'));
    writer.write("never");
    writer.close();
    EXPECT_EQ(writer.bytesPending(), 0);
    const qint64 size = QFile(path).size();
    EXPECT_LE(size, 64 * ThreadedFileWriter::SLICE) << "the write queued behind is dropped";
    // The five bytes of "never" would leave a remainder, as would a slice cut off in the middle.
    EXPECT_EQ(size % ThreadedFileWriter::SLICE, 0) << "whole slices only";
    testsupport::spinFor(50);
    EXPECT_EQ(reports, 0) << "no report after close, not even of slices written before";
}

TEST(ThreadedFileWriterTest, CloseRightAfterOpenStillLeavesTheFileOpenedEmpty)
{
    // The open may still be queued when close() comes; an empty download
    // relies on the file existing all the same. Repeated to meet both orders.
    QTemporaryDir dir;
    for (int i = 0; i < 50; ++i) {
        const QString path = dir.filePath(QStringLiteral("out%1.bin").arg(i));
        {
            // The inner scope closes this file, so its "old" bytes are on disk before the writer
            // opens the same path.
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        }
        ThreadedFileWriter writer;
        writer.open(path);
        writer.close();
        ASSERT_TRUE(QFile::exists(path)) << i;
        EXPECT_EQ(QFile(path).size(), 0) << i;
    }
}

TEST(ThreadedFileWriterTest, WritersShareOneThreadAndClosingOneLeavesTheOthersWrites)
{
    QTemporaryDir dir;
    auto first = std::make_unique<ThreadedFileWriter>();
    // Counted after the first writer exists, so a thread started for it is already included.
    const int threads = platform::WorkerThreads::count();
    ThreadedFileWriter second, third;
    EXPECT_EQ(platform::WorkerThreads::count(), threads) << "no thread per writer";

    int secondReports = 0;
    QObject::connect(&second, &ThreadedFileWriter::outputProgress, [&] { ++secondReports; });
    first->open(dir.filePath("first.bin"));
    second.open(dir.filePath("second.bin"));
    first->write(QByteArray(8 * ThreadedFileWriter::SLICE, 'f'));
    second.write("kept");
    // Destroying the writer closes it. Only its own slices may be dropped from the shared queue,
    // or the wait for the second writer's report would time out.
    first.reset(); // closed while its slices may still be queued ahead of the other's
    ASSERT_TRUE(waitUntil([&] { return secondReports == 1; }));
    second.close();
    EXPECT_EQ(testsupport::readAll(dir.filePath("second.bin")), "kept");
    EXPECT_EQ(platform::WorkerThreads::count(), threads);
}
