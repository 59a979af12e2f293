/*
 * Drives BufferLoader against a local HTTP server and checks which requests go out, in what order,
 * and how each entry ends. An answer that stalls keeps its load in flight until the test resumes
 * the path, so the limit on simultaneous loads shows in the server's request list. The listener of
 * an Ends object collects identifiers and outcomes as the loads finish, and it is declared before
 * the loader so that it outlives it. Loads progress only while the event loop turns, which is why
 * expectations follow a wait or a short spin unless the result is due within the call itself.
 */
#include "BufferLoader.h"

#include "BufferLoaderEntry.h"
#include "BufferLoaderEvent.h"
#include "clips/ContentLoader.h"
#include "support/LogCapture.h"
#include "support/LoopHelpers.h"
#include "support/TestHttpServer.h"

#include "platform/display/Bitmap.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using testsupport::HttpAnswer;
using testsupport::TestHttpServer;
using testsupport::waitUntil;

namespace {
// Encodes a solid red picture in memory. The buffer writes straight into the array, so what is
// returned is a complete PNG.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The default of 100 by 50 is deliberately not square, so that fitting by width and fitting by
// height give different scales.
HttpAnswer picture(int width = 100, int height = 50)
{
    return HttpAnswer::body(png(width, height), 200, "image/png");
}

// Notes the ends of the entries it listens to, in order.
class Ends : public QObject {
public:
    void onEnded(BufferLoaderEvent &e)
    {
        // An entry loaded with a null identifier reports its address here, as the first test
        // expects for /r0.
        ended << e.Entry()->Id();
        successes << e.Success();
    }
    platform::EventDispatcher::Listener listener() { return platform::EventDispatcher::Listener::of(this, &Ends::onEnded); }

    QStringList ended;
    QList<bool> successes;
};

QList<QByteArray> paths(const TestHttpServer &server)
{
    QList<QByteArray> out;
    for (const auto &r : server.requests())
        out << r.path;
    return out;
}
} // namespace

TEST(BufferLoader, AtMostBufferSizeInFlightAndEachEndStartsTheNextWaiting)
{
    TestHttpServer server;
    const QList<QByteArray> all{"/r0", "/r1", "/r2", "/r3", "/r4", "/r5", "/r6"};
    // The stall stands before the picture data, so the server counts the request while the load
    // cannot end until its path is resumed.
    for (const QByteArray &path : all)
        server.answer(path, HttpAnswer(200).header("Content-Type", "image/png").stall().chunk(png(100, 50)));
    testsupport::LogCapture log;
    Ends ends;
    // Held by pointer so that the loader can be destroyed before the server while the loop still
    // turns.
    auto owned = std::make_unique<BufferLoader>();
    BufferLoader &loader = *owned;
    ASSERT_EQ(loader.bufferSize(), 5);
    for (const QByteArray &path : all)
        loader.Load(server.url(path), QString(), ends.listener());
    EXPECT_EQ(loader.totalItems(), 7);

    // Five reach the server while none has ended; the other two wait.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 5; }));
    // The wait above returns at the fifth request. The extra 100 ms give a sixth, started too
    // early, the time to show up.
    testsupport::spinFor(100);
    EXPECT_EQ(paths(server), all.first(5));
    EXPECT_TRUE(ends.ended.isEmpty());
    EXPECT_EQ(loader.totalItems(), 7);

    // The end of one starts the sixth, and only that one.
    server.resume("/r0");
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 6; }));
    testsupport::spinFor(100);
    EXPECT_EQ(paths(server), all.first(6));
    EXPECT_EQ(ends.ended, QStringList{server.url("/r0")});
    // An entry leaves the total when it ends: seven less /r0 is six, of which five are in flight
    // and one waits.
    EXPECT_EQ(loader.totalItems(), 6);
    // One policy-file request for the one host.
    EXPECT_EQ(log.lines.filter("cross-domain policy file").size(), 1);
    EXPECT_TRUE(log.lines.contains("cross-domain policy file not needed on the desktop: http://127.0.0.1:"
                                   + QString::number(server.port()) + "/crossdomain.xml"));
    // The loads still stalled are abandoned with the loader; their transfers
    // wind down on the next turns of the loop, as in the running program.
    owned.reset();
    testsupport::spinFor(50);
}

TEST(BufferLoader, FirstInLineJumpsTheWaitingButNotTheLoadsInFlight)
{
    TestHttpServer server;
    for (const QByteArray path : {"/a", "/b", "/c", "/d"})
        server.answer(path, picture());
    Ends ends;
    BufferLoader loader(1);
    loader.Load(server.url("/a"), "a", ends.listener());
    loader.Load(server.url("/b"), "b", ends.listener());
    loader.Load(server.url("/c"), "c", ends.listener());
    // With one slot, /a starts at its Load and b and c wait. The last argument puts d ahead of
    // those two, so the order is a, d, b, c.
    loader.Load(server.url("/d"), "d", ends.listener(), nullptr, true);
    ASSERT_TRUE(waitUntil([&] { return ends.ended.size() == 4; }));
    EXPECT_EQ(ends.ended, (QStringList{"a", "d", "b", "c"}));
    EXPECT_EQ(paths(server), (QList<QByteArray>{"/a", "/d", "/b", "/c"}));
}

TEST(BufferLoader, ACachedIdentifierEndsAtOnceAndAFailedOneIsNotCached)
{
    TestHttpServer server;
    server.answer("/pic", picture());
    // Status and type announce a picture but the body is none, so this failure comes from the
    // content and not from the transfer.
    server.answer("/bad", HttpAnswer::body("no picture", 200, "image/png"));
    Ends ends;
    BufferLoader loader;

    // The last argument asks for the result to be kept under the identifier; the second Load of
    // the same identifier depends on it.
    const auto first = loader.Load(server.url("/pic"), "pic", ends.listener(), nullptr, false, true);
    ASSERT_TRUE(waitUntil([&] { return ends.ended.size() == 1; }));
    ASSERT_TRUE(first->Success());
    // The content is shared with the later hit, so this scale would show up there if the hit did
    // not put it back to 1.
    first->Content()->setScale(3);

    const auto hit = loader.Load(server.url("/pic"), "pic", ends.listener(), nullptr, false, true);
    // Ended within Load, with the first one's content, and no new request.
    EXPECT_EQ(ends.ended.size(), 2);
    EXPECT_TRUE(hit->Success());
    EXPECT_EQ(hit->Content(), first->Content());
    EXPECT_EQ(hit->ContentLoader(), first->ContentLoader());
    EXPECT_EQ(hit->Content()->scaleX(), 1);
    EXPECT_EQ(hit->ContentNominalBounds(), QRectF(0, 0, 100, 50));
    EXPECT_EQ(server.count("/pic"), 1);

    // A failure must leave nothing behind under the identifier: the second attempt makes a second
    // request, and the ends go from two to three and then four.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const auto bad = loader.Load(server.url("/bad"), "bad", ends.listener(), nullptr, false, true);
        ASSERT_TRUE(waitUntil([&] { return ends.ended.size() == 2 + attempt; }));
        EXPECT_FALSE(bad->Success());
        EXPECT_EQ(bad->Content(), nullptr);
        EXPECT_EQ(bad->ContentLoader(), nullptr);
        EXPECT_FALSE(bad->ContentNominalBounds());
        EXPECT_EQ(server.count("/bad"), attempt);
    }
    EXPECT_EQ(ends.successes, (QList<bool>{true, true, false, false}));
}

TEST(BufferLoader, AttachesFittedAndCentredInTheContainer)
{
    TestHttpServer server;
    server.answer("/pic", picture(100, 50));
    struct Case {
        int flags;
        qreal scale, x, y;
    };
    // The picture is 100 by 50 in a 200 by 200 container. Tiling takes the smaller ratio, 200/100
    // = 2, giving 200 by 100 and y = (200 - 100) / 2 = 50. Cropping takes the larger, 200/50 = 4,
    // giving 400 by 200 and x = (200 - 400) / 2 = -100.
    const Case cases[] = {
        {BufferLoader::RESIZE_NONE, 1, 0, 0},
        {BufferLoader::RESIZE_TILE, 2, 0, 50},
        {BufferLoader::RESIZE_CROP, 4, -100, 0},
    };
    for (const Case &c : cases) {
        platform::DisplayContainer container;
        // The drawn square gives the container the extent that the picture is fitted to.
        container.graphics().beginFill(0xFFFFFF);
        container.graphics().drawRect(0, 0, 200, 200);
        Ends ends;
        BufferLoader loader;
        const auto entry = loader.Load(server.url("/pic"), QString(), ends.listener(), &container, false, false, c.flags);
        ASSERT_TRUE(waitUntil([&] { return ends.ended.size() == 1; }));
        ASSERT_EQ(container.numChildren(), 1);
        auto *content = qobject_cast<platform::Bitmap *>(container.childAt(0));
        ASSERT_EQ(content, entry->Content());
        EXPECT_EQ(content->scaleX(), c.scale) << c.flags;
        EXPECT_EQ(content->scaleY(), c.scale);
        EXPECT_EQ(content->x(), c.x);
        EXPECT_EQ(content->y(), c.y);
        EXPECT_TRUE(content->smoothing());
    }
}

TEST(BufferLoader, RemoveChildsReplacesWhatThisLoaderLastAttached)
{
    TestHttpServer server;
    server.answer("/pic", picture());
    platform::DisplayContainer container;
    // A child the loader did not attach, which must survive the replacement below.
    auto *own = container.addChild(new platform::DisplayContainer);
    Ends ends;
    BufferLoader loader;
    const auto first = loader.Load(server.url("/pic"), "1", ends.listener(), &container);
    ASSERT_TRUE(waitUntil([&] { return ends.ended.size() == 1; }));
    const auto second =
        loader.Load(server.url("/pic"), "2", ends.listener(), &container, false, false, BufferLoader::REMOVE_CHILDS);
    ASSERT_TRUE(waitUntil([&] { return ends.ended.size() == 2; }));
    EXPECT_EQ(container.children(), (QList<platform::DisplayObject *>{own, second->Content()}));
}

TEST(BufferLoader, BufferSizeBelowOneIsOneAndInactiveStartsNothing)
{
    TestHttpServer server;
    // Never resumed, so the first load holds the only slot to the end of the test and the second
    // stays waiting.
    server.answer("/s", HttpAnswer(200).stall());
    BufferLoader loader(0);
    EXPECT_EQ(loader.bufferSize(), 1);
    loader.setBufferSize(-3);
    EXPECT_EQ(loader.bufferSize(), 1);

    loader.setActive(false);
    loader.Load(server.url("/s"), "1");
    loader.Load(server.url("/s"), "2");
    testsupport::spinFor(100);
    EXPECT_EQ(server.requests().size(), 0);
    // Activation itself starts what was waiting, without another Load, and still respects the
    // limit of one.
    loader.setActive(true);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    testsupport::spinFor(100);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(loader.totalItems(), 2);
}

TEST(BufferLoader, AnEntryThatCannotStartEndsAtOnceWithoutHoldingASlot)
{
    TestHttpServer server;
    server.answer("/s", HttpAnswer(200).header("Content-Type", "image/png").stall().chunk(png(4, 4)));
    Ends ends;
    BufferLoader loader(1);
    // Null, empty and blank addresses are treated alike. No loop turn separates Load from the
    // checks, so the failed end must be reported within the call.
    for (const QString &blank : {QString(), QStringLiteral(""), QStringLiteral("  ")}) {
        const auto entry = loader.Load(blank, "blank", ends.listener());
        EXPECT_EQ(ends.ended, QStringList{"blank"});
        EXPECT_EQ(ends.successes, QList<bool>{false});
        EXPECT_FALSE(entry->Success());
        EXPECT_EQ(loader.totalItems(), 0);
        ends.ended.clear();
        ends.successes.clear();
    }
    // Waiting behind a load in flight, it ends as soon as its turn comes.
    loader.Load(server.url("/s"), "s", ends.listener());
    loader.Load("", "blank", ends.listener());
    loader.Load(server.url("/s"), "next", ends.listener());
    // The blank entry counts too: as long as it waits, nothing has looked at its address.
    EXPECT_EQ(loader.totalItems(), 3);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    server.resume("/s");
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }));
    EXPECT_EQ(ends.ended, (QStringList{"s", "blank"}));
    EXPECT_EQ(ends.successes, (QList<bool>{true, false}));
    // The blank entry gave its turn straight on to the last one, which is now the only entry left.
    EXPECT_EQ(loader.totalItems(), 1);
}
