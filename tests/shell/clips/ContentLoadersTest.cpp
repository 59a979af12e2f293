/*
 * Runs the picture loader and the data loader against a local HTTP server and files on disk, and
 * checks which events each announces, in what order and with which values. A recorder subscribes
 * to a loader and collects the events while the test turns the event loop until an ending arrives;
 * the assertions then read what was collected. A recorder has to be attached before the loop
 * turns, or before a delayed start, so that the first event is not missed. Log output is captured
 * from a chosen moment on, so the place where a capture is created decides which lines a test
 * sees.
 */
#include "clips/ContentLoader.h"
#include "clips/ContentUrlLoader.h"
#include "clips/LoaderContext.h"
#include "events/ContentLoaderEvent.h"
#include "events/ContentUrlLoaderEvent.h"

#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/net/NetworkAccess.h"
#include "support/LogCapture.h"
#include "support/LoopHelpers.h"
#include "support/QtPrinters.h"
#include "support/Ports.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "support/TestPlatform.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrl>

#include <gtest/gtest.h>

using testsupport::HttpAnswer;
using testsupport::LogCapture;
using testsupport::TestHttpServer;
using testsupport::TestPlatform;
using testsupport::waitUntil;

namespace {

// What a loader announced: the event types in order and each event's board.
template <class Event, class Loader>
struct Announced : QObject {
    // Grows in step with boards, one entry in each per event, so an index found in one list is
    // valid in the other.
    QStringList types;
    QList<QVariantMap> boards;
    // The content shown when "init" arrived.
    QSize sizeAtInit;

    // The handlers keep a reference to the loader, so it must outlive their use. The tests declare
    // the loader first and the recorder after it, which destroys the recorder first.
    explicit Announced(Loader &loader)
    {
        // The names come from the loader's own event class, and the same constant can stand for
        // different strings: the security event is "security" for data and "securityError" for a
        // picture.
        for (const QString &type : {Event::OPEN, Event::PROGRESS, Event::HTTP_STATUS, Event::COMPLETE,
                                    Event::IO_ERROR, Event::SECURITY_ERROR, Event::UNLOAD})
            listen(loader, type);
        // Discarded at compile time for the data loader, which is therefore not listened to for
        // init.
        if constexpr (std::is_same_v<Loader, ContentLoader>) {
            listen(loader, ContentLoaderEvent::INIT);
        }
    }
    void listen(Loader &loader, const QString &type)
    {
        // The cast below is unchecked: it relies on the loader dispatching these types with its
        // own event class.
        loader.addEventListener(type, this, [this, &loader](platform::Event &e) {
            auto &event = static_cast<Event &>(e);
            EXPECT_EQ(event.getClipLoaded(), &loader);
            types << e.type();
            boards << event.getBlackBoard()->getBoard();
            // The size is taken inside the handler, because once the load has ended nobody could
            // tell whether the content was there at init or came later.
            if constexpr (std::is_same_v<Loader, ContentLoader>) {
                if (e.type() == ContentLoaderEvent::INIT && loader.getContent())
                    sizeAtInit = loader.getContent()->image().size();
            }
        });
    }
    // A failure counts as an end too, so a test that expects success stops waiting as soon as the
    // load fails, and the recorded steps then show what happened. An unload is no ending.
    bool ended() const
    {
        return types.contains(Event::COMPLETE) || types.contains(Event::IO_ERROR)
               || types.contains(Event::SECURITY_ERROR);
    }
    bool waitEnd() { return waitUntil([this] { return ended(); }); }
    // The types without the progress reports.
    QStringList steps() const
    {
        // How many progress reports come depends on how the body arrives, so comparisons of the
        // order leave them out. Working on a copy keeps types itself whole and in step with
        // boards.
        QStringList s = types;
        s.removeAll(Event::PROGRESS);
        return s;
    }
    // The last event of a type wins, which for progress gives the final byte counts. For a type
    // that never came the index is -1, and value() answers that with an empty map instead of
    // failing.
    QVariantMap board(const QString &type) const { return boards.value(types.lastIndexOf(type)); }
};

using PictureEvents = Announced<ContentLoaderEvent, ContentLoader>;
using DataEvents = Announced<ContentUrlLoaderEvent, ContentUrlLoader>;

// The buffer writes straight into bytes, so the array is declared first and outlives it.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A new QImage has undefined pixels; the fill is what makes the encoded bytes and the colour
// checks repeatable.
QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A 1 by 1 GIF of two frames: red, then blue.
QByteArray twoFrameGif()
{
    return QByteArray::fromHex("47494638396101000100800000" // header, screen 1x1, table of 2
                               "ff00000000ff"               // red, blue
                               "2c000000000100010000" "0202440100" // frame: index 0
                               "21f904000a000000"           // 100 ms delay
                               "2c000000000100010000" "02024c0100" // frame: index 1
                               "3b");
}

// Method, headers and data stay at the request's defaults; a test that needs others sets them on
// the result.
platform::UrlRequest get(const QString &url)
{
    platform::UrlRequest request;
    request.url = url;
    return request;
}

// A data loader and a picture loader for the same address, started together.
struct BothLoaders {
    // The order of these members matters: each recorder is built from the loader declared just
    // above it.
    ContentUrlLoader data;
    DataEvents dataEvents{data};
    ContentLoader picture;
    PictureEvents pictureEvents{picture};

    // Both loaders are built with the start switched off, so the two recorders are already
    // listening when the body starts the loads, even for an event sent from within start().
    BothLoaders(const QString &address, const QString &type) : data(get(address), false, type), picture(address, false)
    {
        data.start();
        picture.start();
    }
    // The waits share one event loop, so the picture may well end while the data is awaited; its
    // ending is then already recorded and the second wait returns at once.
    bool waitEnd() { return dataEvents.waitEnd() && pictureEvents.waitEnd(); }
};

// Restores the shared client's idle time-out.
struct ShortIdleTimeout {
    // The client is shared, so a short time-out left behind would also cut off slow answers in
    // later tests.
    explicit ShortIdleTimeout(int ms) { platform::NetworkAccess::manager().setTransferTimeout(ms); }
    ~ShortIdleTimeout()
    {
        // Sets the default, not the value found on construction, so an inner guard would end an
        // outer one's time-out as well.
        platform::NetworkAccess::manager().setTransferTimeout(platform::NetworkAccess::DEFAULT_IDLE_TIMEOUT);
    }
};

} // namespace

TEST(ContentLoaderTest, PicturesAreShownWithInitBeforeComplete)
{
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
                           "<rect width='40' height='30' fill='#00ff00'/></svg>";
    // JPEG is lossy, so its case uses plain white, which comes back exact where a saturated colour
    // could be a shade off. The GIF expects red, the first of its two frames. Qt::green is 0, 255,
    // 0, the same as the fill in the SVG.
    struct Case {
        const char *name;
        QByteArray body;
        QByteArray contentType;
        QSize size;
        QColor colour;
    } cases[] = {
        {"png", encoded(filled({3, 2}, Qt::red), "PNG"), "image/png", {3, 2}, Qt::red},
        {"jpeg", encoded(filled({8, 8}, Qt::white), "JPEG"), "image/jpeg", {8, 8}, Qt::white},
        {"gif", twoFrameGif(), "image/gif", {1, 1}, Qt::red},
        {"svg", svg, "image/svg+xml", {40, 30}, Qt::green},
    };
    TestHttpServer server;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = "/" + QByteArray(c.name);
        server.answer(path, HttpAnswer::body(c.body, 200, c.contentType));
        // The load is started by the constructor, before the recorder exists. That open is still
        // in the steps below shows that it is announced later, from the event loop.
        ContentLoader loader(server.url(QString::fromLatin1(path)));
        PictureEvents events(loader);
        ASSERT_TRUE(events.waitEnd());
        EXPECT_EQ(events.steps(), (QStringList{"open", "httpStatus", "init", "complete"}));
        EXPECT_EQ(events.board("httpStatus").value("status"), 200);
        // This is the last progress report, so the bytes loaded must have reached the total, and
        // both must equal the length of the body that was served.
        const QVariantMap progress = events.board("progress");
        EXPECT_EQ(progress.value("bytesLoaded").toLongLong(), c.body.size());
        EXPECT_EQ(progress.value("bytesTotal").toLongLong(), c.body.size());
        // Had init come without content, this would still be the default QSize, -1 by -1.
        EXPECT_EQ(events.sizeAtInit, c.size);
        ASSERT_TRUE(loader.isReady());
        ASSERT_EQ(loader.numChildren(), 1);
        EXPECT_EQ(loader.childAt(0), loader.getContent());
        EXPECT_EQ(QColor(loader.getContent()->image().pixel(0, 0)), c.colour);
    }
}

TEST(ContentLoaderTest, StartsOnceAndOnlyWhenAsked)
{
    TestHttpServer server;
    server.answer("/p.png", HttpAnswer::body(encoded(filled({1, 1}, Qt::red), "PNG"), 200, "image/png"));
    LogCapture log;
    ContentLoader loader(server.url("/p.png"), false);
    PictureEvents events(loader);
    // Gives the loop time to turn, so that a load started by mistake would show up as an event or
    // a request.
    testsupport::spinFor(50);
    EXPECT_TRUE(events.types.isEmpty());
    EXPECT_EQ(server.count("/p.png"), 0);
    EXPECT_TRUE(log.lines.isEmpty());
    loader.start();
    // The second call must change nothing: the request count below stays at 1.
    loader.start();
    ASSERT_TRUE(events.waitEnd());
    EXPECT_EQ(server.count("/p.png"), 1);

    // Without the false argument the loader starts at once and logs a warning in Italian that
    // listeners might not work. It is the only line in the capture, so the loader started by hand
    // wrote none.
    ContentLoader now(server.url("/p.png"));
    EXPECT_EQ(log.lines, QStringList{"ContentLoader: Attenzione ad eventuali listener che potrebbero non funzionare"});
}

TEST(ContentLoaderTest, ALoadingContextAsksForThePolicyFileOfTheContentsHost)
{
    TestHttpServer server;
    server.answer("/p.png", HttpAnswer::body(encoded(filled({1, 1}, Qt::red), "PNG"), 200, "image/png"));
    LogCapture log;
    // The policy file belongs to the root of the content's host: for /p.png?x=1 the line names
    // /crossdomain.xml, without the path and the query.
    const QString policyLine = "cross-domain policy file not needed on the desktop: " + server.url("/crossdomain.xml");
    ContentLoader plain(server.url("/p.png?x=1"), false, LoaderContext{});
    PictureEvents plainEvents(plain);
    plain.start();
    ContentLoader checking(server.url("/p.png?x=1"), false, LoaderContext{.checkPolicyFile = true});
    PictureEvents events(checking);
    // One loader has started and the other is only built, so the absent line shows two things: a
    // default context does not ask, and neither does construction before start().
    EXPECT_FALSE(log.lines.contains(policyLine));
    checking.start();
    // No loop turn lies between start() and this check, so the line has to be written within
    // start() itself.
    EXPECT_EQ(log.lines.filter(policyLine).size(), 1);
    ASSERT_TRUE(events.waitEnd() && plainEvents.waitEnd());
    EXPECT_TRUE(checking.isReady());
}

TEST(ContentLoaderTest, LeavingTheSurfaceStopsALoadInProgressAndKeepsAFinishedPicture)
{
    TestHttpServer server;
    // Announces 100 bytes, sends one and then goes quiet, so the load is certain to be unfinished
    // when the loader leaves the stage.
    server.answer("/slow.png", HttpAnswer().header("Content-Type", "image/png").contentLength(100).chunk("x").stall());
    server.answer("/p.png", HttpAnswer::body(encoded(filled({1, 1}, Qt::red), "PNG"), 200, "image/png"));
    platform::Stage stage{QSize(10, 10)};
    stage.stopFrames();

    ContentLoader loading(server.url("/slow.png"));
    PictureEvents first(loading);
    stage.addChild(&loading);
    ASSERT_TRUE(waitUntil([&] { return first.types.contains("httpStatus"); }));
    stage.removeChild(&loading);
    // Counted after the removal, so the check is that nothing more arrives later, neither an error
    // nor a completion.
    const int seen = int(first.types.size());
    testsupport::spinFor(100);
    EXPECT_EQ(first.types.size(), seen);
    EXPECT_FALSE(loading.isReady());

    ContentLoader loaded(server.url("/p.png"));
    PictureEvents second(loaded);
    stage.addChild(&loaded);
    ASSERT_TRUE(second.waitEnd());
    // Compared again after leaving and coming back: a new load would have added another "open" to
    // the list.
    const QStringList steps = second.steps();
    stage.removeChild(&loaded);
    stage.addChild(&loaded);
    testsupport::spinFor(10);
    EXPECT_EQ(second.steps(), steps); // no "unload"
    ASSERT_NE(loaded.getContent(), nullptr);
    EXPECT_EQ(loaded.getContent()->image().size(), QSize(1, 1));
    EXPECT_EQ(loaded.numChildren(), 1);
    EXPECT_TRUE(loaded.isReady());
    stage.removeChild(&loaded);
}

TEST(ContentUrlLoaderTest, CompletesWithTheDataInEachForm)
{
    TestHttpServer server;
    // Has a two-byte and a three-byte UTF-8 character, so text decoded as Latin-1 would not
    // compare equal.
    const QByteArray text = "caff\xc3\xa8 \xe2\x82\xac";
    // The length has to be given because the first byte is zero, where a plain C string would end.
    // The byte 0xff never occurs in UTF-8, so a detour through text would damage the data.
    const QByteArray bytes("\x00\xff\x10 x", 5);
    server.answer("/text", HttpAnswer::body(text));
    server.answer("/bytes", HttpAnswer::body(bytes, 200, "application/octet-stream"));
    server.answer("/vars", HttpAnswer::body("a=x%20y&b=&c=1&c=2&d=%C3%A8+z", 200,
                                            "application/x-www-form-urlencoded"));
    server.answer("/empty", HttpAnswer::body(""));
    // What the body of /vars must decode to: %20 and + both give a space, "b=" keeps an empty
    // string, and the repeated c=1&c=2 is gathered in order into the array "1", "2". Numbers stay
    // strings, and %C3%A8 is read as one UTF-8 character.
    const QJsonObject variables{{"a", "x y"}, {"b", ""}, {"c", QJsonArray{"1", "2"}}, {"d", QString::fromUtf8("\xc3\xa8 z")}};
    // An unknown type falls back to text. An empty body read as variables is an empty object and
    // no error, unlike a body that has text but no pairs, which fails in
    // TransferFailuresAreIoErrors.
    struct Case {
        const char *path;
        QString type;
        QVariant data;
    } cases[] = {
        {"/text", ContentUrlLoader::TEXT, QString::fromUtf8(text)},
        {"/text", "unknown form", QString::fromUtf8(text)},
        {"/bytes", ContentUrlLoader::BINARY, bytes},
        {"/vars", ContentUrlLoader::VARIABLES, variables},
        {"/empty", ContentUrlLoader::TEXT, QString("")},
        {"/empty", ContentUrlLoader::VARIABLES, QJsonObject()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " as " + c.type.toStdString());
        ContentUrlLoader loader(get(server.url(c.path)), true, c.type);
        DataEvents events(loader);
        ASSERT_TRUE(events.waitEnd());
        EXPECT_EQ(events.steps(), (QStringList{"open", "httpStatus", "complete"}));
        EXPECT_EQ(events.board("complete").value("data"), c.data);
    }
}

TEST(ContentUrlLoaderTest, SendsThePreparedRequest)
{
    TestHttpServer server;
    // Answers are found by path alone, so the query in the address does not get in the way, yet it
    // must reach the server as part of the target.
    server.answer("/post", HttpAnswer::body("ok"));
    platform::UrlRequest request = get(server.url("/post?q=1"));
    request.method = "POST";
    request.contentType = "text/xml";
    request.data = "<a/>";
    request.headers = {{"X-Test", "yes"}};
    ContentUrlLoader loader(request);
    DataEvents events(loader);
    ASSERT_TRUE(events.waitEnd());
    // Guards the first() below, which needs an entry, and shows that the request was sent just
    // once.
    ASSERT_EQ(server.requests().size(), 1);
    const auto &received = server.requests().first();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.target, "/post?q=1");
    EXPECT_EQ(received.header("Content-Type"), "text/xml");
    EXPECT_EQ(received.header("X-Test"), "yes");
    EXPECT_EQ(received.body, "<a/>");
}

// A 404 answer completes with its body, its status announced first; a
// picture loader cannot show an error page and fails.
TEST(ContentLoadersTest, NotFoundCompletesWithItsBodyButShowsNoPicture)
{
    TestHttpServer server;
    server.answer("/missing", HttpAnswer::body("<html>not here</html>", 404, "text/html"));

    ContentUrlLoader data(get(server.url("/missing")));
    DataEvents dataEvents(data);
    ASSERT_TRUE(dataEvents.waitEnd());
    EXPECT_EQ(dataEvents.steps(), (QStringList{"open", "httpStatus", "complete"}));
    EXPECT_EQ(dataEvents.board("httpStatus").value("status"), 404);
    EXPECT_EQ(dataEvents.board("complete").value("data"), "<html>not here</html>");

    // The capture begins after the data load has ended, so the single line expected comes from the
    // picture loader. That loader is started by hand because an immediate start would add its own
    // warning line.
    LogCapture log;
    ContentLoader picture(server.url("/missing"), false);
    PictureEvents pictureEvents(picture);
    picture.start();
    ASSERT_TRUE(pictureEvents.waitEnd());
    EXPECT_EQ(pictureEvents.steps(), (QStringList{"open", "httpStatus", "ioError"}));
    EXPECT_FALSE(pictureEvents.board("ioError").value("text").toString().isEmpty());
    EXPECT_EQ(log.lines, QStringList{"Error opening file: " + server.url("/missing")});
    EXPECT_FALSE(picture.isReady());
    EXPECT_EQ(picture.numChildren(), 0);
}

TEST(ContentLoadersTest, TransferFailuresAreIoErrors)
{
    TestHttpServer server;
    server.answer("/stall", HttpAnswer().stall());
    server.answer("/drop", HttpAnswer().contentLength(100).chunk("abc").drop());
    server.answer("/vars", HttpAnswer::body("no pairs here"));
    server.answer("/coded", HttpAnswer::body("not gzip at all").header("Content-Encoding", "gzip"));
    // The server never ends the stalled answer, so this time-out has to. It must be set before the
    // loads begin, and it lasts until the end of the test.
    ShortIdleTimeout timeout(300);
    // The type concerns only the data loader. The bodies of the last two cases do arrive in full:
    // "no pairs here" fails when it is split into variables, and the other when it is unpacked.
    // For the picture loader they are simply no picture.
    struct Case {
        const char *name;
        QString address;
        QString type;
    } cases[] = {
        {"refused port", testsupport::refusedAddress("/x"), ContentUrlLoader::TEXT},
        {"stall", server.url("/stall"), ContentUrlLoader::TEXT},
        {"drop", server.url("/drop"), ContentUrlLoader::BINARY},
        {"not form-encoded", server.url("/vars"), ContentUrlLoader::VARIABLES},
        {"damaged gzip", server.url("/coded"), ContentUrlLoader::TEXT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        BothLoaders both(c.address, c.type);
        ASSERT_TRUE(both.waitEnd());
        const DataEvents &dataEvents = both.dataEvents;
        const PictureEvents &pictureEvents = both.pictureEvents;
        const ContentLoader &picture = both.picture;
        // Only the first and the last event are fixed, since it depends on how far a transfer got
        // whether a status or progress comes in between. The count rules out a failure announced
        // twice.
        for (const QStringList &types : {dataEvents.types, pictureEvents.types}) {
            EXPECT_EQ(types.first(), "open");
            EXPECT_EQ(types.last(), "ioError");
            EXPECT_EQ(types.count("ioError"), 1);
        }
        // The text says why, never the client's "Unknown error".
        for (const QString &text : {dataEvents.board("ioError").value("text").toString(),
                                    pictureEvents.board("ioError").value("text").toString()}) {
            EXPECT_FALSE(text.isEmpty());
            EXPECT_FALSE(text.contains("Unknown error")) << text.toStdString();
        }
        // One line from each loader, with the address as it was given.
        EXPECT_EQ(log.lines, (QStringList{"Error opening file: " + c.address, "Error opening file: " + c.address}));
        EXPECT_FALSE(picture.isReady());
    }
}

TEST(ContentLoadersTest, RefusedAddressesGiveTheSecurityEventWithoutTransfer)
{
    TestPlatform platform;
    const QString app = platform.platform().folders().applicationDirectory();
    const QString storage = platform.platform().folders().storageDirectory();
    const QByteArray png = encoded(filled({2, 2}, Qt::blue), "PNG");
    ASSERT_TRUE(testsupport::writeFile(app + "/img/p.png", png));
    ASSERT_TRUE(testsupport::writeFile(storage + "/p.png", png));
    // The same valid picture lies inside the two permitted folders and outside them, so a refusal
    // cannot come from a missing or damaged file.
    ASSERT_TRUE(testsupport::writeFile(platform.path("outside.png"), png));
    // The link lies in the storage folder but leads out of it, so the address must be judged by
    // where the link ends.
    ASSERT_TRUE(QFile::link(platform.path("outside.png"), storage + "/link.png"));
    const auto fileUrl = [](const QString &path) { return QUrl::fromLocalFile(path).toString(); };
    // The address with /../ begins in the application folder and leaves it once resolved. The bare
    // "img/p.png" has no scheme and is looked up in the application folder.
    struct Case {
        QString address;
        bool allowed;
    } cases[] = {
        {"javascript:alert(1)", false},
        {"data:image/png;base64," + QString::fromLatin1(png.toBase64()), false},
        {"ftp://127.0.0.1/p.png", false},
        {fileUrl(platform.path("outside.png")), false},
        {"file://" + app + "/../outside.png", false},
        {fileUrl(storage + "/link.png"), false},
        {fileUrl(app + "/img/p.png"), true},
        {fileUrl(storage + "/p.png"), true},
        {"img/p.png", true},
    };
    for (const Case &c : cases) {
        // Cut to 60 characters, or the data address would put the whole encoded picture into each
        // failure message.
        SCOPED_TRACE(c.address.left(60).toStdString());
        LogCapture log;
        BothLoaders both(c.address, ContentUrlLoader::BINARY);
        ASSERT_TRUE(both.waitEnd());
        const DataEvents &dataEvents = both.dataEvents;
        const PictureEvents &pictureEvents = both.pictureEvents;
        const ContentLoader &picture = both.picture;
        if (c.allowed) {
            EXPECT_EQ(dataEvents.board("complete").value("data"), png);
            EXPECT_TRUE(picture.isReady());
            EXPECT_TRUE(log.lines.isEmpty());
            continue;
        }
        // The complete list is compared, not only its end: without an "open" before it, the
        // refusal came before any transfer.
        EXPECT_EQ(dataEvents.types, QStringList{"security"});
        // The two loaders differ here: the data event carries an empty board, the picture event a
        // text under "securityError".
        EXPECT_TRUE(dataEvents.board("security").isEmpty());
        EXPECT_EQ(pictureEvents.types, QStringList{"securityError"});
        EXPECT_FALSE(pictureEvents.board("securityError").value("securityError").toString().isEmpty());
        EXPECT_EQ(log.lines, (QStringList{"Security error opening file: " + c.address,
                                          "Security error opening file: " + c.address}));
    }
}
