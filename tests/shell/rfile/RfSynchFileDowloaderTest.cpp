/*
 * Runs the two kinds of file downloader against a local HTTP server and checks when a cache policy
 * goes to the network, what the local file holds afterwards and that no temporary file is left. A
 * test builds a record with an address, a local path and a policy, hands it to a downloader and
 * turns the event loop until the completed event. That event also ends a failed download, so the
 * status in the record tells success from failure. The record is shared between test, downloader
 * and events, and changes while the download runs.
 */
#include "rfile/RfSynchFileDowloader.h"
#include "rfile/RfSynchFileDowloaderStream.h"

#include "CustomEvent.h"
#include "Int21h.h"
#include "support/TestFiles.h"
#include "support/FakeFileWriter.h"
#include "support/LogCapture.h"
#include "support/LoopHelpers.h"
#include "support/TestHttpServer.h"
#include "support/TestPlatform.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using testsupport::HttpAnswer;
using testsupport::waitUntil;

namespace {
// The events carry a pointer to the shared record and not a copy, so the ratio is noted at each
// event; read afterwards, the record would show only its last value.
struct Recorder : QObject {
    QStringList events;
    std::vector<double> ratios;
    RfSynchFilePtr file;
    explicit Recorder(RfSynchFileDowloader &d)
    {
        for (const QString &type : {RfSynchFileDowloader::DOWNLOAD_INIT, RfSynchFileDowloader::DOWNLOAD_PROGRESS,
                                    RfSynchFileDowloader::DOWNLOAD_COMPLETED})
            d.addEventListener(type, this, [this](platform::Event &e) {
                events << e.type();
                file = static_cast<CustomEvent &>(e).args().value<RfSynchFilePtr>();
                ratios.push_back(file->downloadRatio);
            });
    }
    int completed() const { return int(events.count(RfSynchFileDowloader::DOWNLOAD_COMPLETED)); }
};

// Sets the modification time ageMs into the past, so that policies based on age can be tested
// without waiting. A failed ASSERT here returns from this function only, and the calling test goes
// on.
void writeFile(const QString &path, const QByteArray &bytes, qint64 ageMs = 0)
{
    ASSERT_TRUE(testsupport::writeFile(path, bytes));
    QFile f(path);
    // The file time can only be set on an open file, and ReadWrite keeps the contents just
    // written.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addMSecs(-ageMs), QFileDevice::FileModificationTime);
}

} // namespace

// Each test runs with the whole-body downloader (false) and the streaming one (true).
class RfSynchFileDowloaderTest : public ::testing::TestWithParam<bool> {
protected:
    std::unique_ptr<RfSynchFileDowloader> make()
    {
        if (GetParam())
            return std::make_unique<RfSynchFileDowloaderStream>();
        return std::make_unique<RfSynchFileDowloader>();
    }
    // A record for a fresh address of the server, kept at folder/local.
    RfSynchFilePtr record(const HttpAnswer &answer, double policy = 0)
    {
        // Finished downloads are remembered beyond the single downloader, so each record gets an
        // address of its own and no case sees what another has fetched.
        const QByteArray path = "/f" + Int21h::NewGuid().toLatin1();
        server.answer(path, answer);
        // The folder "sub" is not made here; in tests that write no old copy, the downloader has
        // to create it.
        auto file = std::make_shared<RfSynchFile>(server.url(QString::fromLatin1(path)), dir.filePath("sub/local"));
        file->downloadCachePolicy = policy;
        return file;
    }
    // Runs the download to its end.
    void run(RfSynchFileDowloader &d, Recorder &r, const RfSynchFilePtr &file)
    {
        d.download(file);
        ASSERT_TRUE(waitUntil([&] { return r.completed() > 0; }, 10000));
        // Goes on a little after the first completion, so that a second one would be caught by the
        // count below.
        testsupport::spinFor(30);
        EXPECT_EQ(r.completed(), 1);
    }
    // Hidden files are listed too, so a temporary file with a leading dot would not go unnoticed.
    QStringList folderEntries() const { return QDir(dir.filePath("sub")).entryList(QDir::Files | QDir::Hidden); }

    testsupport::TestPlatform platform;
    testsupport::TestHttpServer server;
    QTemporaryDir dir;
};

// Every TEST_P runs twice, with names ending in "whole" and "stream".
INSTANTIATE_TEST_SUITE_P(Kinds, RfSynchFileDowloaderTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "stream" : "whole"; });

TEST_P(RfSynchFileDowloaderTest, CachePolicies)
{
    // A policy such as 60000 is an age limit in milliseconds: a copy 120000 ms old is fetched
    // again, one 1000 ms old is kept. The age column counts only where a local copy is written.
    struct Case {
        const char *name;
        double policy;
        bool local;
        qint64 age;
        bool downloads;
    } cases[] = {
        {"if not exist, present", RfSynchFileDowloader::DCACHE_IFNOTEXIST, true, 0, false},
        {"if not exist, missing", RfSynchFileDowloader::DCACHE_IFNOTEXIST, false, 0, true},
        {"always", RfSynchFileDowloader::DCACHE_ALWAYS, true, 0, true},
        {"reset", RfSynchFileDowloader::DCACHE_RESET, true, 0, true},
        {"below reset", -7, true, 0, true},
        {"one", 1, true, 0, true},
        {"a minute, older", 60000, true, 120000, true},
        {"a minute, fresh", 60000, true, 1000, false},
        {"if not in session, first time", RfSynchFileDowloader::DCACHE_IFNOTSESSION, true, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto file = record(HttpAnswer::body("new"), c.policy);
        // All cases share one local path, so the copy left by the case before has to go first.
        QFile::remove(file->localPath);
        if (c.local)
            writeFile(file->localPath, "old", c.age);
        auto d = make();
        Recorder r(*d);
        run(*d, r, file);
        // Holds for every case: keeping a good enough local copy is a success as well, with the
        // same completed event.
        EXPECT_EQ(file->downloadStatus, RfSynchFile::DOWNLOAD_STATUS_OK);
        EXPECT_EQ(r.file, file);
        // Cuts the address down to the path the server counts by: everything from the last slash
        // on, such as "/f" and the unique part.
        const QByteArray path = file->remoteUrl.mid(file->remoteUrl.lastIndexOf('/')).toLatin1();
        EXPECT_EQ(server.count(path), c.downloads ? 1 : 0);
        EXPECT_EQ(testsupport::readOrMissing(file->localPath), c.downloads ? "new" : "old");
        // Only a real transfer puts a file in the session; being answered from the local copy does
        // not.
        EXPECT_EQ(RfSynchFileDowloader::isInSession(*file), c.downloads);
        EXPECT_EQ(folderEntries(), QStringList{"local"}) << "no temporary file left";
    }
}

TEST_P(RfSynchFileDowloaderTest, IfNotInSessionDownloadsOncePerRun)
{
    auto first = record(HttpAnswer::body("v1"), RfSynchFileDowloader::DCACHE_IFNOTSESSION);
    auto d = make();
    Recorder r(*d);
    run(*d, r, first);
    EXPECT_TRUE(RfSynchFileDowloader::isInSession(*first));

    // A new record with the same address and path, so the downloader has to recognise the file and
    // not the object.
    auto again = std::make_shared<RfSynchFile>(first->remoteUrl, first->localPath);
    again->downloadCachePolicy = RfSynchFileDowloader::DCACHE_IFNOTSESSION;
    // A second recorder is needed because run() expects exactly one completion, and the first has
    // already counted one.
    Recorder r2(*d);
    run(*d, r2, again);
    EXPECT_EQ(again->downloadStatus, RfSynchFile::DOWNLOAD_STATUS_OK);
    EXPECT_EQ(server.requests().size(), 1) << "answered from the local copy";
}

TEST_P(RfSynchFileDowloaderTest, ProgressAndAnnouncements)
{
    HttpAnswer answer(200);
    // The four parts make 200000 bytes, and the pauses spread them over time so that progress can
    // be reported on the way.
    for (int i = 0; i < 4; ++i)
        answer.chunk(QByteArray(50000, char('a' + i))).pause(20);
    auto file = record(answer, RfSynchFileDowloader::DCACHE_ALWAYS);
    auto d = make();
    Recorder r(*d);
    run(*d, r, file);
    EXPECT_EQ(r.events.count(RfSynchFileDowloader::DOWNLOAD_INIT), GetParam() ? 2 : 1)
        << "a streamed download announces its start twice";
    EXPECT_GE(r.events.count(RfSynchFileDowloader::DOWNLOAD_PROGRESS), 1);
    EXPECT_DOUBLE_EQ(r.ratios.back(), 1.0);
    // Leaves out the ratio noted at the first event; from the second on it may repeat but must not
    // fall.
    EXPECT_TRUE(std::is_sorted(r.ratios.begin() + 1, r.ratios.end()));
    EXPECT_EQ(QFile(file->localPath).size(), 200000);
    // The streaming one digests the file as it writes it.
    EXPECT_EQ(file->sha256, GetParam() ? QCryptographicHash::hash(testsupport::readAll(file->localPath), QCryptographicHash::Sha256)
                                       : QByteArray());
}

TEST_P(RfSynchFileDowloaderTest, FailuresLeaveTheLocalCopyAndNoTemporaryFile)
{
    // "<missing>" stands for no file at all. Reset deletes the old copy before it asks, so a
    // failure leaves nothing, where "always" keeps "old". In the last case mid(4) removes the
    // length that qCompress puts in front, leaving a zlib stream; far fewer than the announced
    // 1000 bytes come, so the download has to fail.
    struct Case {
        const char *name;
        HttpAnswer answer;
        double policy;
        int status;
        QByteArray local; // afterwards
    } cases[] = {
        {"dropped", HttpAnswer(200).contentLength(100).chunk("par").pause(50).drop(),
         RfSynchFileDowloader::DCACHE_ALWAYS, RfSynchFile::DOWNLOAD_STATUS_KO, "old"},
        {"no answer", HttpAnswer(200).drop(), RfSynchFileDowloader::DCACHE_ALWAYS, RfSynchFile::DOWNLOAD_STATUS_KO,
         "old"},
        {"reset deletes before", HttpAnswer(200).drop(), RfSynchFileDowloader::DCACHE_RESET,
         RfSynchFile::DOWNLOAD_STATUS_KO, "<missing>"},
        {"404 is no copy", HttpAnswer::body("not found page", 404), RfSynchFileDowloader::DCACHE_ALWAYS,
         RfSynchFile::DOWNLOAD_STATUS_KO, "old"},
        {"500 is no copy", HttpAnswer::body("oops", 500), RfSynchFileDowloader::DCACHE_ALWAYS,
         RfSynchFile::DOWNLOAD_STATUS_KO, "old"},
        {"404 without a copy", HttpAnswer::body("not found page", 404), RfSynchFileDowloader::DCACHE_IFNOTEXIST,
         RfSynchFile::DOWNLOAD_STATUS_KO, "<missing>"},
        {"encoded body cut short",
         HttpAnswer(200).header("Content-Encoding", "deflate").contentLength(1000).chunk(qCompress("x").mid(4)).drop(),
         RfSynchFileDowloader::DCACHE_ALWAYS, RfSynchFile::DOWNLOAD_STATUS_KO, "old"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto file = record(c.answer, c.policy);
        // Without a local copy, since the policy downloads only then.
        if (c.policy == RfSynchFileDowloader::DCACHE_IFNOTEXIST)
            QFile::remove(file->localPath);
        else
            writeFile(file->localPath, "old");
        auto d = make();
        Recorder r(*d);
        run(*d, r, file);
        EXPECT_EQ(file->downloadStatus, c.status);
        EXPECT_EQ(testsupport::readOrMissing(file->localPath), c.local);
        EXPECT_EQ(RfSynchFileDowloader::isInSession(*file), c.status == RfSynchFile::DOWNLOAD_STATUS_OK);
        // An empty folder is right for the cases that end without a copy; otherwise "local" may be
        // the only entry.
        const QStringList left = folderEntries();
        EXPECT_TRUE(left.isEmpty() || left == QStringList{"local"}) << left.join(",").toStdString();
    }
}

TEST_P(RfSynchFileDowloaderTest, WriteErrorLeavesNoTrace)
{
    // Holds back file writes until the test completes or fails them, and therefore has to exist
    // before the download starts.
    testsupport::FakeFileWriters writers;
    auto file = record(HttpAnswer(200).chunk("abc").pause(300).chunk("def"), RfSynchFileDowloader::DCACHE_ALWAYS);
    writeFile(file->localPath, "old");
    auto d = make();
    Recorder r(*d);
    d->download(file);
    ASSERT_TRUE(waitUntil([&] { return writers.last() && !writers.last()->pending.isEmpty(); }));
    writers.last()->fail();
    // Checked with no loop turn after fail(), so the completion has to be sent from within the
    // failing write.
    EXPECT_EQ(r.completed(), 1);
    EXPECT_EQ(file->downloadStatus, RfSynchFile::DOWNLOAD_STATUS_KO);
    // Longer than the 300 ms pause in the answer, so "def" has had time to arrive; it must neither
    // complete the download again nor bring the file back.
    testsupport::spinFor(400);
    EXPECT_EQ(r.completed(), 1);
    EXPECT_EQ(testsupport::readOrMissing(file->localPath), "old");
    EXPECT_EQ(folderEntries(), QStringList{"local"});
}

TEST_P(RfSynchFileDowloaderTest, CompletionWhileAWriteIsPending)
{
    testsupport::FakeFileWriters writers;
    auto file = record(HttpAnswer::body("body"), RfSynchFileDowloader::DCACHE_ALWAYS);
    auto d = make();
    Recorder r(*d);
    d->download(file);
    ASSERT_TRUE(waitUntil([&] { return writers.last() && !writers.last()->pending.isEmpty(); }));
    testsupport::spinFor(100); // the transfer has ended meanwhile
    // The end of the transfer is not the end of the download: with the write outstanding there may
    // be no completion, and no file under its final name.
    EXPECT_EQ(r.completed(), 0);
    EXPECT_FALSE(QFile::exists(file->localPath));
    // Finishing the write sends the completion at once, so the checks follow without another wait.
    writers.last()->completeOne();
    ASSERT_EQ(r.completed(), 1);
    EXPECT_EQ(file->downloadStatus, RfSynchFile::DOWNLOAD_STATUS_OK);
    EXPECT_EQ(testsupport::readOrMissing(file->localPath), "body");
}

TEST_P(RfSynchFileDowloaderTest, DisposeStopsWithoutAnEventOrLeftovers)
{
    auto file = record(HttpAnswer(200).chunk("abc").pause(200).chunk("def"), RfSynchFileDowloader::DCACHE_ALWAYS);
    auto d = make();
    Recorder r(*d);
    d->download(file);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    // Leaves time for "abc" to arrive but stays within the 200 ms pause, so dispose() strikes in
    // the middle of the transfer.
    testsupport::spinFor(50);
    d->dispose();
    // Outlasts the rest of the pause, so a late "def" would show up as an event or a file.
    testsupport::spinFor(300);
    EXPECT_EQ(r.completed(), 0);
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_P(RfSynchFileDowloaderTest, AnAddressThatIsNotHttpFailsWithALineThatSaysSo)
{
    testsupport::LogCapture log;
    // Qt's network access can read a data address by itself, so the failure expected here comes
    // from the check of the scheme and not from a transfer that broke off.
    auto file = std::make_shared<RfSynchFile>("data:text/plain,abc", dir.filePath("sub/local"));
    auto d = make();
    Recorder r(*d);
    run(*d, r, file);
    EXPECT_EQ(file->downloadStatus, RfSynchFile::DOWNLOAD_STATUS_KO);
    const QStringList lines = log.lines.filter("download of data:");
    ASSERT_EQ(lines.size(), 1) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith("failed: only http and https addresses are downloaded")) << lines[0].toStdString();
}

TEST(RfSynchFileDowloaderStreamTest, ARangeThatDoesNotStartWhereThePartialFileEndsIsLoggedAsSuch)
{
    testsupport::TestPlatform platform;
    testsupport::TestHttpServer server;
    QTemporaryDir dir;
    const QByteArray whole(1000, 'w');
    // Announces 1000 bytes and stops after 400, which leaves a partial file of 400 bytes for the
    // second attempt.
    server.answer("/a.zip", HttpAnswer(200).header("ETag", "\"e\"").contentLength(1000).chunk(whole.left(400)).drop());
    // The answer to the second request. It has the same ETag, so the only thing wrong is the
    // range, which starts at 0 where 400 was asked for.
    server.answer("/a.zip", HttpAnswer(206)
                                .header("ETag", "\"e\"")
                                .header("Content-Range", "bytes 0-99/1000")
                                .chunk(whole.left(100)));
    auto file = std::make_shared<RfSynchFile>(server.url("/a.zip"), dir.filePath("local.zip"));
    // Naming a partial file in the record lets a later attempt go on from it.
    file->resumeFile = dir.filePath("local.zip.part");
    testsupport::LogCapture log;
    // Each attempt has its own downloader, so what is known of the first transfer comes from the
    // record and the disk.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        RfSynchFileDowloaderStream d;
        Recorder r(d);
        d.download(file);
        ASSERT_TRUE(waitUntil([&] { return r.completed() > 0; }));
        EXPECT_EQ(file->downloadStatus, RfSynchFile::DOWNLOAD_STATUS_KO) << attempt;
    }
    // Bytes 0 to 399 are on disk, so the next one wanted is 400.
    EXPECT_EQ(server.requests().last().header("Range"), "bytes=400-");
    const QStringList lines = log.lines.filter("ERROR: download of " + server.url("/a.zip"));
    ASSERT_FALSE(lines.isEmpty()) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(lines.last().endsWith("answered a range that does not start at byte 400: the partial file is dropped"))
        << lines.last().toStdString();
    EXPECT_TRUE(log.lines.filter(", not -1").isEmpty()) << log.lines.join('\n').toStdString();
    // Bytes 0 to 99 must not be added after byte 399, and with the partial file gone a further
    // attempt cannot build on it.
    EXPECT_FALSE(QFile::exists(file->resumeFile));
}
