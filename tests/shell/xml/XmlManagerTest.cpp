/*
 * Checks one XmlManager exchange from end to end: the XML posted to a local server, the parsed
 * reply, and the ready or error event that closes it. Outcome listens for both events and records
 * what each carried, so a test waits for whichever comes first and then asserts which it was. The
 * cases cover a manual start, an automatic start without a body, and three ways to fail.
 */
#include "xml/XmlManager.h"

#include "clips/Loading.h"
#include "events/XmlManagerEvent.h"

#include "support/LogCapture.h"
#include "support/LoopHelpers.h"
#include "support/Ports.h"
#include "support/QtPrinters.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

using testsupport::HttpAnswer;
using testsupport::LogCapture;
using testsupport::TestHttpServer;
using testsupport::waitUntil;

namespace {

// The events of one exchange.
struct Outcome : QObject {
    // The three lists grow together, so the same index in each refers to the same event.
    QStringList types;
    QList<bool> loadOk;
    QList<BlackBoardPtr> boards;

    // The listener keeps a reference to the manager, so the manager must exist for as long as
    // events can arrive.
    explicit Outcome(XmlManager &manager)
    {
        for (const QString &type : {XmlManagerEvent::READY, XmlManagerEvent::ERROR}) {
            manager.addEventListener(type, this, [this, &manager](platform::Event &e) {
                auto &event = static_cast<XmlManagerEvent &>(e);
                EXPECT_EQ(event.getXmlManager(), &manager);
                types << e.type();
                loadOk << event.loadOk();
                boards << event.getBlackBoard();
            });
        }
    }
    // Returns on either event, so a true result does not mean success; callers still have to check
    // types.
    bool wait() { return waitUntil([this] { return !types.isEmpty(); }); }
};

const QByteArray REPLY = "<?xml version='1.0'?><reply><code>7</code><name>x</name></reply>";

} // namespace

TEST(XmlManagerTest, PostsTheXmlAndParsesTheReply)
{
    TestHttpServer server;
    server.answer("/svc", HttpAnswer::body(REPLY, 200, "text/xml"));
    auto board = std::make_shared<BlackBoard>();
    board->set("mine", 1);
    Loading loading;
    // With false as the third argument nothing is sent until start(), which the short spin and the
    // zero request count confirm. The other tests pass true and never call start().
    XmlManager manager(server.url("/svc"), "<ask what='all'/>", false, &loading, board);
    Outcome outcome(manager);
    testsupport::spinFor(20);
    EXPECT_EQ(server.requests().size(), 0);
    manager.start();
    // The second call must not send again; the request count of 1 checked below depends on it.
    manager.start();
    ASSERT_TRUE(outcome.wait());
    EXPECT_EQ(outcome.types, QStringList{"ready"});
    EXPECT_TRUE(outcome.loadOk.first());
    // Compares shared pointers, so the event must hand back the very same board, not an equal
    // copy.
    EXPECT_EQ(outcome.boards.first(), board);
    EXPECT_EQ(manager.getData(), QString::fromUtf8(REPLY));
    EXPECT_EQ(manager.getXml().documentElement().tagName(), "reply");
    EXPECT_EQ(manager.getXml().documentElement().firstChildElement("code").text(), "7");
    EXPECT_EQ(loading.getPercent(), 100);
    EXPECT_EQ(manager.debugnumber(), -1);

    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "text/xml");
    // The text is posted exactly as given, with no XML declaration added.
    EXPECT_EQ(request.body, "<ask what='all'/>");
}

TEST(XmlManagerTest, WithoutXmlToSendPostsNoBody)
{
    TestHttpServer server;
    server.answer("/svc", HttpAnswer::body(REPLY, 200, "text/xml"));
    XmlManager manager(server.url("/svc"), {}, true);
    Outcome outcome(manager);
    ASSERT_TRUE(outcome.wait());
    EXPECT_EQ(outcome.types, QStringList{"ready"});
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().method, "POST");
    EXPECT_TRUE(server.requests().first().body.isEmpty());
}

TEST(XmlManagerTest, FailuresAnnounceError)
{
    TestHttpServer server;
    // The open element is never closed, so this reply arrives with status 200 and fails only when
    // parsed.
    server.answer("/bad", HttpAnswer::body("<reply><open></reply>", 200, "text/xml"));
    struct Case {
        const char *what;
        QString address;
        bool logged;
    } cases[] = {
        {"not well-formed", server.url("/bad"), true},
        {"refused port", testsupport::refusedAddress("/svc"), true},
        {"security refusal", "javascript:void(0)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Created before the manager so that nothing logged during construction is missed, and
        // anew for each case so that lines do not carry over.
        LogCapture log;
        XmlManager manager(c.address, "<a/>", true);
        Outcome outcome(manager);
        ASSERT_TRUE(outcome.wait());
        testsupport::spinFor(20);
        EXPECT_EQ(outcome.types, QStringList{"error"});
        EXPECT_FALSE(outcome.loadOk.first());
        EXPECT_TRUE(manager.getXml().isNull());
        // Checks both directions: the line must appear for the first two cases and must be absent
        // for the javascript: address.
        EXPECT_EQ(log.lines.contains("errore caricamento file " + c.address), c.logged);
    }
}
