/*
 * Checks the console's short forms for XML exchanges, content loading and queued actions.
 * Exchanges run against a local server or an address that refuses, and their outcome is read both
 * from the callback and from the texts of the trace windows. Frames are stopped on each stage, so
 * an action line advances only when a test ticks it. The XML debug mode is global to C64, hence
 * the fixture resets it before and after use.
 */
#include "C64.h"

#include "CustomEvent.h"
#include "clips/BasicWindowsManager.h"
#include "clips/ContentLoader.h"
#include "clips/WindowTrace.h"
#include "events/ActionEvent.h"
#include "events/ContentLoaderEvent.h"
#include "events/XmlManagerEvent.h"
#include "queue/ActionLine.h"
#include "queue/SingleAction.h"
#include "xml/XmlManager.h"

#include "platform/display/Stage.h"
#include "support/LogCapture.h"
#include "support/LoopHelpers.h"
#include "support/Ports.h"
#include "support/QtPrinters.h"
#include "support/TestHttpServer.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using testsupport::HttpAnswer;
using testsupport::LogCapture;
using testsupport::TestHttpServer;
using testsupport::waitUntil;

namespace {

// A console on its own surface, with the texts of its trace windows.
struct Console : QObject {
    platform::Stage stage{QSize(1080, 1920)};

    Console()
    {
        stage.stopFrames();
        C64::init(&stage);
        // An earlier user of the mode may have left it on, which would add trace windows to the
        // counts below.
        C64::setGlobalXmlDebug(false);
    }
    ~Console() override
    {
        // The destructor body runs before the stage member is destroyed, so the windows are closed
        // while their surface still exists.
        C64::closeMem();
        C64::setGlobalXmlDebug(false);
    }
    // Feeds the text as key releases. The key code is 0 throughout, as the console goes by the
    // character.
    void type(const QString &text)
    {
        for (QChar c : text)
            stage.keyUp(0, c.unicode());
    }
    // Only trace windows contribute, in the order the manager lists them, so an exchange gives its
    // sending first and its reception second.
    QStringList traces() const
    {
        QStringList texts;
        for (Window *w : C64::wm()->aWindows()) {
            if (auto *t = qobject_cast<WindowTrace *>(w))
                texts << t->text();
        }
        return texts;
    }
};

const QString REPLY = QStringLiteral("<reply><code>7</code></reply>");

// Parses and prints the text again, giving it the same line breaks and indentation as the XML in
// the traces.
QString xmlOf(const QString &text)
{
    QDomDocument doc;
    doc.setContent(text);
    return doc.toString();
}

} // namespace

TEST(C64SendAndLoadTest, TheXmlDebugModeTracesBothDirectionsThroughTheConsole)
{
    TestHttpServer server;
    server.answer("/svc", HttpAnswer::body(REPLY.toUtf8(), 200, "text/xml"));
    server.answer("/bad", HttpAnswer::body("<reply>", 200, "text/xml"));
    Console console;
    // The leading letters belong to no key word and must not keep the one that follows from being
    // recognised.
    console.type("xx_dbgxmlon");
    ASSERT_TRUE(C64::global_xml_debug());
    EXPECT_EQ(console.traces(), QStringList{"Xml debug: attivo"});

    struct Case {
        const char *what;
        QString address;
        QString received; // what follows the head of the reception trace
        bool ready;
    } cases[] = {
        {"reply", server.url("/svc"), "Ricevo:\n" + xmlOf(REPLY), true},
        {"not well-formed", server.url("/bad"), "Xml non valido", false},
        {"refused port", testsupport::refusedAddress("/svc"), "Errore in ricezione!", false},
        {"security refusal", "javascript:void(0)", "Security error!", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without traces, so that index 0 is its sending and index 1 its
        // reception.
        C64::closeAllTrace();
        QList<bool> outcomes;
        auto board = std::make_shared<BlackBoard>();
        // Read before the call, since the counter gives the number that the next debugged manager
        // takes.
        const int number = XmlManager::debugcount();
        XmlManager *manager = C64::sendAndLoad(
            c.address, "<ask><what>all</what></ask>", &console,
            [&](platform::Event &e) {
                auto &event = static_cast<XmlManagerEvent &>(e);
                EXPECT_EQ(event.getBlackBoard(), board);
                outcomes << event.loadOk();
            },
            board);
        EXPECT_TRUE(manager->isDebug());
        EXPECT_EQ(manager->debugnumber(), number);
        // The number is filled in first; address and XML then go in together, so a percent sign in
        // the address cannot be taken for the place of the XML.
        const QString sent = QStringLiteral("Invio numero: %1\nInvio a:\n%2\n\nQuesto xml:\n%3")
                                 .arg(number)
                                 .arg(c.address, xmlOf("<ask><what>all</what></ask>"));
        // The sending is traced before sendAndLoad returns. Even a refused address reports its
        // failure only later, from the loop.
        EXPECT_EQ(console.traces(), QStringList{sent});
        ASSERT_TRUE(waitUntil([&] { return !outcomes.isEmpty(); }));
        EXPECT_EQ(outcomes, QList<bool>{c.ready});
        const QStringList traces = console.traces();
        ASSERT_EQ(traces.size(), 2);
        const QString head = QStringLiteral("Ricezione relativa al numero: %1\n").arg(number);
        EXPECT_TRUE(traces[1].startsWith(head + c.received)) << traces[1].toStdString();
    }

    // With the mode off again, only lDebug traces.
    console.type("_nodebugxml");
    ASSERT_FALSE(C64::global_xml_debug());
    C64::closeAllTrace();
    bool done = false;
    XmlManager *quiet = C64::sendAndLoad(server.url("/svc"), {}, &console, [&](platform::Event &) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(quiet->isDebug());
    EXPECT_TRUE(console.traces().isEmpty());
    done = false;
    // The last argument asks for traces of this exchange alone while the global mode is off: one
    // window for the sending, one for the reception.
    C64::sendAndLoad(server.url("/svc"), {}, &console, [&](platform::Event &) { done = true; }, nullptr, nullptr, true);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(console.traces().size(), 2);
}

TEST(C64LoadContentTest, GivesANamedLoaderNotStartedWithItsInitListener)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Only the size of 4 by 3 is compared later, so the pixels do not matter.
    QImage(4, 3, QImage::Format_ARGB32).save(&buffer, "PNG");
    TestHttpServer server;
    server.answer("/p.png", HttpAnswer::body(png, 200, "image/png"));

    struct Owner : QObject {
        QSize atInit;
        // The size is taken inside the init event, which proves that the content is already there
        // when the listener is called.
        void onInit(ContentLoaderEvent &e) { atInit = e.getClipLoaded()->getContent()->image().size(); }
    } owner;
    // The caller owns the loader. It is declared after its listener's owner and is therefore
    // destroyed first.
    std::unique_ptr<ContentLoader> loader(C64::loadContent(
        server.url("/p.png"), platform::EventDispatcher::Listener::of(&owner, &Owner::onInit), "mcPicture"));
    EXPECT_EQ(loader->name(), "mcPicture");
    // Gives a request sent too early the time to reach the server; without this turn of the loop
    // the count of 0 would prove nothing.
    testsupport::spinFor(30);
    EXPECT_EQ(server.count("/p.png"), 0);
    loader->start();
    ASSERT_TRUE(waitUntil([&] { return loader->isReady(); }));
    EXPECT_EQ(owner.atInit, QSize(4, 3));

}

TEST(C64ActionTest, ShortFormsQueueWaitAndStopActions)
{
    platform::Stage stage{QSize(100, 100)};
    stage.stopFrames();
    ActionLine line(&stage);
    QObject owner;
    QStringList begun;
    auto first = C64::addAction(&line, &owner, [&](platform::Event &e) {
        begun << "first";
        // Called from within the action's own start event, this ends the action that sent the
        // event.
        C64::stopAction(e);
    }, "first", 7, {"a", 2});
    // The priority of 7 given above comes back as PRIORITY_HIGHEST, and the list of values lands
    // on the board as parm0, parm1 in order.
    EXPECT_EQ(first->getPriority(), SingleAction::PRIORITY_HIGHEST);
    EXPECT_EQ(first->getBlackBoard()->board, (QVariantMap{{"parm0", "a"}, {"parm1", 2}}));
    auto wait = C64::addActionWait(&line, 0);
    EXPECT_EQ(wait->getType(), SingleAction::ACTION_WAIT);
    // The wait keeps its duration under the same kind of key as an action's first value.
    EXPECT_EQ(wait->getBlackBoard()->get("parm0"), 0.0);
    auto last = C64::addAction(&line, &owner, [&](platform::Event &) { begun << "last"; });
    EXPECT_EQ(line.length(), 3);

    stage.tick(); // first runs and stops itself; the wait begins
    EXPECT_EQ(begun, QStringList{"first"});
    EXPECT_EQ(line.currentAction(), wait);
    // The wait ends by the clock, so the number of ticks it takes is not fixed; ticking goes on
    // until the last action runs.
    ASSERT_TRUE(waitUntil([&] {
        stage.tick();
        return last->isRunning();
    }));
    EXPECT_EQ(begun, (QStringList{"first", "last"}));
    // Given the line instead of an event, the call ends the action in progress, the only one left.
    C64::stopAction(&line);
    EXPECT_EQ(line.length(), 0);

    LogCapture log;
    const QString error = "*ERRORE* " + C64::STOP_ACTION_WRONG_ARGUMENT;
    // An event from no action, an object that is no line, and null: each is refused with the same
    // error line and none throws.
    C64::stopAction(CustomEvent("x"));
    C64::stopAction(&owner);
    C64::stopAction(nullptr);
    EXPECT_EQ(log.lines, (QStringList{error, error, error}));
}

TEST(C64ActionTest, WithoutAnOwnerTheCallbacksStillRun)
{
    // An action's listener without an owner hears its start, and the line
    // moves on when it ends the action.
    platform::Stage stage{QSize(100, 100)};
    stage.stopFrames();
    ActionLine line(&stage);
    QStringList begun;
    C64::addAction(&line, nullptr, [&](platform::Event &e) {
        begun << "first";
        C64::stopAction(e);
    });
    auto second = C64::addAction(&line, nullptr, [&](platform::Event &) { begun << "second"; });
    // One tick is enough for both: the first action ends inside its start event and the line
    // begins the second at once.
    stage.tick();
    EXPECT_EQ(begun, (QStringList{"first", "second"}));
    EXPECT_EQ(line.currentAction(), second);

    // A click listener without an owner is held by the clip.
    auto *button = new platform::DisplayContainer;
    // The drawn square gives the clip an area for the pointer to hit.
    button->graphics().beginFill(0xFFFFFF);
    button->graphics().drawRect(0, 0, 10, 10);
    stage.addChild(button);
    int clicks = 0;
    // A result other than 0 shows that the listener was registered.
    EXPECT_NE(C64::addWeakClick(button, nullptr, [&](platform::Event &) { ++clicks; }), 0u);
    stage.pointerDown(QPointF(5, 5));
    stage.pointerUp(QPointF(5, 5));
    EXPECT_EQ(clicks, 1);

    // An exchange without an owner calls its callback, then goes by itself.
    TestHttpServer server;
    server.answer("/svc", HttpAnswer::body(REPLY.toUtf8(), 200, "text/xml"));
    QList<bool> outcomes;
    // The guarded pointer turns null when the manager is deleted, which is how the last check sees
    // it go.
    const QPointer<XmlManager> manager = C64::sendAndLoad(server.url("/svc"), {}, nullptr, [&](platform::Event &e) {
        outcomes << static_cast<XmlManagerEvent &>(e).loadOk();
    });
    ASSERT_TRUE(waitUntil([&] { return !outcomes.isEmpty(); }));
    EXPECT_EQ(outcomes, QList<bool>{true});
    EXPECT_TRUE(waitUntil([&] { return manager.isNull(); }));
}
