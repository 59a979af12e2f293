#include "web/StreamDownloader.h"

#include "support/ContentCoding.h"
#include "support/TestFiles.h"
#include "support/FakeFileWriter.h"
#include "support/LoopHelpers.h"
#include "support/TestHttpServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using testsupport::HttpAnswer;
using testsupport::TestHttpServer;
using testsupport::waitUntil;

namespace {
struct Recorder : QObject {
    QStringList events;
    explicit Recorder(StreamDownloader &d)
    {
        // One listener body serves the four types and stores the type, so the list keeps the order
        // in which different events arrived.
        for (const QString &type : {StreamDownloader::DOWNLOAD_INIT, StreamDownloader::DOWNLOAD_PROGRESS,
                                    StreamDownloader::DOWNLOAD_COMPLETED, StreamDownloader::DOWNLOAD_FAILED})
            d.addEventListener(type, this, [this](platform::Event &e) { events << e.type(); });
    }
    int count(const QString &type) const { return int(events.count(type)); }
    bool ended() const
    {
        // A failure ends the wait too, so an unexpected outcome shows up in the counts instead of
        // as a time-out.
        return count(StreamDownloader::DOWNLOAD_COMPLETED) + count(StreamDownloader::DOWNLOAD_FAILED) > 0;
    }
};

QNetworkRequest get(const TestHttpServer &server, const char *path)
{
    return QNetworkRequest(QUrl(server.url(path)));
}

} // namespace

TEST(StreamDownloaderTest, BodyArrivingInPiecesReplacesTheFile)
{
    TestHttpServer server;
    QByteArray body;
    HttpAnswer answer(200);
    for (int i = 0; i < 6; ++i) {
        // Each piece has its own letter, a to f, so a lost or swapped piece changes the
        // 600000-byte result.
        const QByteArray piece(100000, char('a' + i));
        body += piece;
        answer.chunk(piece).pause(20);
    }
    server.answer("/big", answer);
    QTemporaryDir dir;
    const QString target = dir.filePath("t.bin");
    {
        QFile old(target);
        old.open(QIODevice::WriteOnly);
        // Longer than the new body: without truncation, 1400000 old bytes would remain after the
        // 600000 new ones.
        old.write(QByteArray(2000000, 'x'));
    }
    StreamDownloader d;
    Recorder r(d);
    d.download(get(server, "/big"), target);
    // Checked before the test waits for anything, so the init event must have been sent during
    // download().
    EXPECT_EQ(r.events.value(0), StreamDownloader::DOWNLOAD_INIT);
    ASSERT_TRUE(waitUntil([&] { return r.ended(); }));
    EXPECT_EQ(r.count(StreamDownloader::DOWNLOAD_COMPLETED), 1);
    EXPECT_EQ(r.count(StreamDownloader::DOWNLOAD_FAILED), 0);
    // Pieces can be merged on their way, so one progress event for each of the six cannot be
    // expected.
    EXPECT_GE(r.count(StreamDownloader::DOWNLOAD_PROGRESS), 2);
    EXPECT_EQ(r.events.last(), StreamDownloader::DOWNLOAD_COMPLETED);
    EXPECT_DOUBLE_EQ(d.progressRatio(), 1.0);
    EXPECT_EQ(d.file(), target);
    EXPECT_TRUE(testsupport::readOrMissing(target) == body) << "replaced, not appended to";
}

TEST(StreamDownloaderTest, EmptyAndErrorStatusBodiesAreStored)
{
    TestHttpServer server;
    server.answer("/empty", HttpAnswer::body(""));
    server.answer("/missing", HttpAnswer::body("not here", 404));
    QTemporaryDir dir;
    for (const auto &[path, expected] : {std::pair{"/empty", QByteArray("")}, std::pair{"/missing", QByteArray("not here")}}) {
        SCOPED_TRACE(path);
        StreamDownloader d;
        Recorder r(d);
        const QString target = dir.filePath(QString::fromLatin1(path).mid(1));
        d.download(get(server, path), target);
        ASSERT_TRUE(waitUntil([&] { return r.ended(); }));
        testsupport::spinFor(20);
        // A 404 counts as a completed download: its body is stored, and the caller has to look at
        // httpStatus() to tell it from a 200.
        EXPECT_EQ(r.count(StreamDownloader::DOWNLOAD_COMPLETED), 1);
        EXPECT_EQ(testsupport::readOrMissing(target), expected);
        EXPECT_EQ(d.httpStatus(), expected.isEmpty() ? 200 : 404);
    }
}

TEST(StreamDownloaderTest, DroppedConnectionFailsOnce)
{
    TestHttpServer server;
    // Seven of the 1000 announced bytes are sent, and the pause gives them time to reach the
    // client before the connection closes.
    server.answer("/cut", HttpAnswer(200).contentLength(1000).chunk("partial").pause(100).drop());
    // An encoded body cut short: its length is checked all the same.
    const QByteArray zipped = qCompress(QByteArray(100000, 'z')).mid(4);
    // qCompress puts a four-byte length before the zlib stream, which mid(4) removed. The whole
    // compressed size is announced, but only half of it is sent.
    server.answer("/zipped", HttpAnswer(200)
                                 .header("Content-Encoding", "deflate")
                                 .contentLength(zipped.size())
                                 .chunk(zipped.left(zipped.size() / 2))
                                 .pause(100)
                                 .drop());
    QTemporaryDir dir;
    for (const char *path : {"/cut", "/zipped"}) {
        SCOPED_TRACE(path);
        const QString target = dir.filePath(QString::fromLatin1(path).mid(1));
        StreamDownloader d;
        Recorder r(d);
        d.download(get(server, path), target);
        ASSERT_TRUE(waitUntil([&] { return r.ended(); }));
        testsupport::spinFor(50);
        EXPECT_EQ(r.count(StreamDownloader::DOWNLOAD_FAILED), 1);
        EXPECT_EQ(r.count(StreamDownloader::DOWNLOAD_COMPLETED), 0);
        EXPECT_EQ(d.httpStatus(), 200);
    }
    // The written file is the argument here, so any beginning of "partial" passes, even an empty
    // one: how much was stored before the drop is not fixed.
    EXPECT_TRUE(QByteArray("partial").startsWith(testsupport::readOrMissing(dir.filePath("cut"))))
        << "what was written stays";
}

TEST(StreamDownloaderTest, AGzipBodyIsWrittenDecoded)
{
    QByteArray body;
    for (int i = 0; i < 20000; ++i)
        body += QByteArray::number(i) + ' ';
    const QByteArray gzip = testsupport::gzipped(body);
    TestHttpServer server;
    HttpAnswer answer(200);
    answer.header("Content-Encoding", "gzip");
    for (qsizetype at = 0; at < gzip.size(); at += 5000)
        answer.chunk(gzip.mid(at, 5000)).pause(5);
    server.answer("/gz", answer);
    QTemporaryDir dir;
    StreamDownloader d;
    Recorder r(d);
    d.download(get(server, "/gz"), dir.filePath("gz.bin"));
    ASSERT_TRUE(waitUntil([&] { return r.ended(); }));
    EXPECT_EQ(r.count(StreamDownloader::DOWNLOAD_COMPLETED), 1);
    EXPECT_TRUE(testsupport::readOrMissing(dir.filePath("gz.bin")) == body);
}

TEST(StreamDownloaderTest, ACutTransferFailsOnceWhatArrivedIsWritten)
{
    // A later attempt may ask for the rest only: the file must hold every
    // byte that came, even when the writer is behind when the cut comes.
    testsupport::FakeFileWriters writers;
    TestHttpServer server;
    server.answer("/cut", HttpAnswer(200).contentLength(1000).chunk("partial").drop());
    QTemporaryDir dir;
    StreamDownloader d;
    Recorder r(d);
    d.download(get(server, "/cut"), dir.filePath("cut.bin"));
    const QPointer<testsupport::FakeFileWriter> w = writers.last();
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitUntil([&] { return r.ended() || (w && w->bytesPending() == 7); }));
    testsupport::spinFor(200); // the cut arrives meanwhile
    ASSERT_TRUE(w);
    EXPECT_FALSE(r.ended()) << "the failure waits for the write of what arrived";
    while (!w->pending.isEmpty())
        w->completeOne();
    EXPECT_EQ(r.count(StreamDownloader::DOWNLOAD_FAILED), 1);
    EXPECT_EQ(r.count(StreamDownloader::DOWNLOAD_COMPLETED), 0);
    EXPECT_TRUE(w->closed);
    EXPECT_EQ(testsupport::readOrMissing(dir.filePath("cut.bin")), "partial");
}

TEST(StreamDownloaderTest, CompletionWaitsForThePendingWrite)
{
    testsupport::FakeFileWriters writers;
    TestHttpServer server;
    server.answer("/two", HttpAnswer(200).chunk("abc").pause(50).chunk("def"));
    QTemporaryDir dir;
    StreamDownloader d;
    Recorder r(d);
    d.download(get(server, "/two"), dir.filePath("two.bin"));
    testsupport::FakeFileWriter *w = writers.last();
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitUntil([&] { return w->pending.size() == 1; }));
    testsupport::spinFor(200); // the rest of the body and the completion arrive meanwhile
    // "def" was sent after 50 ms, well within the 200 ms, but the downloader holds it back until
    // "abc" is written.
    EXPECT_EQ(w->pending, QList<QByteArray>{"abc"}) << "one write outstanding";
    EXPECT_FALSE(r.ended());
    w->completeOne();
    // Finishing one write hands over the next piece at once, inside completeOne(), with no turn of
    // the event loop.
    EXPECT_EQ(w->pending, QList<QByteArray>{"def"});
    EXPECT_FALSE(r.ended());
    w->completeOne();
    EXPECT_EQ(r.count(StreamDownloader::DOWNLOAD_COMPLETED), 1);
    EXPECT_TRUE(w->closed) << "closed before the success event";
    EXPECT_EQ(w->content, "abcdef");
}

TEST(StreamDownloaderTest, WriteErrorFailsOnceAndNothingFollows)
{
    testsupport::FakeFileWriters writers;
    TestHttpServer server;
    HttpAnswer answer(200);
    for (int i = 0; i < 5; ++i)
        answer.chunk("0123456789").pause(40);
    server.answer("/w", answer);
    QTemporaryDir dir;
    StreamDownloader d;
    Recorder r(d);
    d.download(get(server, "/w"), dir.filePath("w.bin"));
    testsupport::FakeFileWriter *w = writers.last();
    ASSERT_TRUE(waitUntil([&] { return !w->pending.isEmpty(); }));
    w->fail();
    // The number of progress events before the failure is not fixed, so the count is remembered
    // and compared later.
    const int seen = int(r.events.size());
    EXPECT_EQ(r.events.last(), StreamDownloader::DOWNLOAD_FAILED);
    // Read now: the downloader lets go of its writer once it is closed.
    EXPECT_TRUE(w->closed);
    // The five pieces take about 200 ms to send, so this outlasts the rest of the transfer.
    testsupport::spinFor(300);
    EXPECT_EQ(r.events.size(), seen) << "no progress or completion after the failure";
}

TEST(StreamDownloaderTest, DisposeEndsWithoutAnEvent)
{
    TestHttpServer server;
    server.answer("/slow", HttpAnswer(200).chunk("a").pause(100).chunk("b"));
    QTemporaryDir dir;
    StreamDownloader d;
    Recorder r(d);
    d.download(get(server, "/slow"), dir.filePath("s.bin"));
    // Disposing only after the request has arrived makes sure that a running transfer is ended,
    // not one still to be sent.
    ASSERT_TRUE(waitUntil([&] { return server.count("/slow") == 1; }));
    d.dispose();
    testsupport::spinFor(250);
    EXPECT_EQ(r.events, QStringList{StreamDownloader::DOWNLOAD_INIT});
}

TEST(StreamDownloaderTest, TheDigestIsThatOfTheWholeFileAResumedPartIncluded)
{
    TestHttpServer server;
    const QByteArray body = QByteArray("0123456789").repeated(30000);
    HttpAnswer whole(200);
    whole.contentLength(body.size()).chunk(body.left(100000)).pause(20).chunk(body.mid(100000));
    server.answer("/whole", whole);
    HttpAnswer rest(206);
    rest.header("Content-Range", "bytes 120000-299999/300000").contentLength(180000).chunk(body.mid(120000));
    server.answer("/rest", rest);
    QTemporaryDir dir;
    struct Case {
        const char *path;
        qint64 held; // what the file holds before
    };
    for (const Case &c : {Case{"/whole", 0}, Case{"/rest", 120000}}) {
        SCOPED_TRACE(c.path);
        const QString target = dir.filePath(QString::fromLatin1(c.path).mid(1));
        ASSERT_TRUE(testsupport::writeFile(target, body.left(c.held)));
        StreamDownloader d;
        Recorder r(d);
        d.download(get(server, c.path), target, c.held);
        EXPECT_TRUE(d.sha256().isEmpty());
        ASSERT_TRUE(waitUntil([&] { return r.ended(); }));
        EXPECT_EQ(r.count(StreamDownloader::DOWNLOAD_COMPLETED), 1);
        ASSERT_EQ(testsupport::readOrMissing(target), body);
        EXPECT_EQ(d.sha256(), QCryptographicHash::hash(body, QCryptographicHash::Sha256));
    }
}
