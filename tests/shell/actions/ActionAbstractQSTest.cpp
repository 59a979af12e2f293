#include "Common.h"
#include "actions/ActionAbstractQS.h"
#include "actions/EventActionResponse.h"
#include "actions/qs/ActionQSGetConfig.h"
#include "actions/qs/ActionQSPushRegister.h"
#include "social/QuarnServices.h"
#include "social/QuarnSession.h"
#include "support/DevServiceProcess.h"
#include "support/LoopHelpers.h"
#include "support/TestPlatform.h"
#include "support/Ports.h"
#include "support/StandInService.h"
#include "support/TestHttpServer.h"

#include "platform/Log.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>

#include <gtest/gtest.h>

using testsupport::DevServiceProcess;
using testsupport::waitUntil;

namespace {
// An action for any service action name.
class NamedAction : public ActionAbstractQS {
public:
    // The base class gets only the session; name and flags follow through the setters, so a test
    // can try any combination without a class of its own.
    NamedAction(const QString &name, quint32 flags = 0, std::shared_ptr<QuarnSession> session = nullptr)
        : ActionAbstractQS(std::move(session))
    {
        setActionName(name);
        setActionFlags(flags);
    }
};

// Counts the done events of an action and the time of each attempt.
struct Done : QObject {
    // A count and not a flag, so that a test can tell one done event from two.
    int count = 0;
    explicit Done(IAction &action)
    {
        // The cast relies on this event type being sent as an EventActionResponse. The action in
        // it is checked on each event, not just the first.
        action.eventSource().addEventListener(EventActionResponse::EVENT_ACTION_DONE, this, [this](platform::Event &e) {
            EXPECT_NE(static_cast<EventActionResponse &>(e).action(), nullptr);
            ++count;
        });
    }
    // Returns as soon as one event has ever come, so it cannot wait for the second run of the same
    // action; such a test compares count itself.
    bool wait(int ms = 10000) { return waitUntil([&] { return count > 0; }, ms); }
};

// A platform and the service base address pointing at a stand-in.
using Service = testsupport::StandInService;

// An address where nothing listens.
QString deadAddress()
{
    return testsupport::refusedAddress(QStringLiteral("/rest/"));
}
} // namespace

TEST(ActionAbstractQS, ThreeAttemptsAboutFiftyMsApartThenOneDoneEvent)
{
    // The number is how many requests fail before the service recovers; 1000 is far more than the
    // three attempts made here.
    Service service({"--fail", "1000"}); // every answer: HTTP 500 with a JSON body
    NamedAction action("push.register");
    EXPECT_EQ(action.ActionMaxTentativi(), 3);
    EXPECT_EQ(action.ActionId().size(), 32);
    Done done(action);
    QElapsedTimer t;
    t.start();
    action.exec(ActionAbstract::DLG_NO);
    ASSERT_TRUE(done.wait());
    EXPECT_GE(t.elapsed(), 100); // two retry delays of at least 50 ms
    // Four times the retry delay, enough for a fourth attempt or a second done event to show up
    // before the counts are compared.
    testsupport::spinFor(200);
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(action.tentativi(), 3);
    // The stand-in's request lines may trail its answers on a busy machine.
    waitUntil([&] { return service.process.requests().size() >= 3; });
    // The wait above ends at three or more requests; the exact comparison catches a surplus one.
    EXPECT_EQ(service.process.requests().size(), 3);
    EXPECT_EQ(action.responseStatus(), ActionAbstractQS::RESPONSE_ERROR_NETWORK_FAIL);
    EXPECT_TRUE(action.fatalError());
    EXPECT_FALSE(action.completed());
    // The HTTP 500 answers had a JSON body, but it is not handed on as response data.
    EXPECT_TRUE(action.responseData().isNull());

    // A service that is not there at all counts the same way.
    NamedAction down("push.register");
    down.setActionWebUrl(deadAddress());
    Done downDone(down);
    down.exec(ActionAbstract::DLG_NO);
    ASSERT_TRUE(downDone.wait());
    EXPECT_EQ(down.tentativi(), 3);
    EXPECT_EQ(down.responseStatus(), 0);
}

TEST(ActionAbstractQS, UnlimitedAttemptsUntilTheServiceRecovers)
{
    Service service({"--fail", "6"});
    ActionQSGetConfig action;
    // -1 lifts the limit of three attempts, so the run ends only with a success here.
    action.setActionMaxTentativi(-1);
    Done done(action);
    action.exec(ActionAbstract::DLG_NO);
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(done.count, 1);
    // Six failed answers and the seventh, which succeeds.
    EXPECT_EQ(action.tentativi(), 7);
    EXPECT_TRUE(action.completed());
    EXPECT_EQ(action.responseStatus(), 1);
    // The document has "Success" true and no "error_fatal": fatal, yet completed.
    EXPECT_TRUE(action.fatalError());
    EXPECT_EQ(action.responseData().toObject()["UpdateIPAVersion"], "8.0.0");
}

TEST(ActionAbstractQS, ServiceSayingNoIsRetriedAndNotFatal)
{
    Service service;
    NamedAction action("no.such.action");
    action.setActionMaxTentativi(2);
    Done done(action);
    action.exec(ActionAbstract::DLG_NO);
    ASSERT_TRUE(done.wait());
    // A well-formed refusal uses up an attempt just as a network failure does, so the limit of two
    // is reached.
    EXPECT_EQ(action.tentativi(), 2);
    EXPECT_EQ(action.responseStatus(), ActionAbstractQS::RESPONSE_ERROR_GENERIC_FAIL);
    // A run counts as fatal unless the answer says "error_fatal" false, which is why this refusal
    // differs from the success in the test above.
    EXPECT_FALSE(action.fatalError());
    // Unlike the body of an HTTP 500, the refusal's document is kept for the caller.
    EXPECT_EQ(action.responseData().toObject()["Success"], false);
}

TEST(ActionAbstractQS, ExpiryAndDisabledRetriesEndAfterOneAttempt)
{
    Service service({"--fail", "1000"});
    NamedAction expired("push.register");
    // Milliseconds since the epoch, here one second in the past.
    expired.setActionExpirationTime(double(QDateTime::currentMSecsSinceEpoch() - 1000));
    EXPECT_TRUE(expired.expired());
    Done expiredDone(expired);
    expired.exec(ActionAbstract::DLG_NO);
    ASSERT_TRUE(expiredDone.wait());
    // Expiry stops the retries, not the first attempt: the action had expired before exec and
    // still makes one call and reports its end.
    EXPECT_EQ(expired.tentativi(), 1);

    NamedAction queued("push.register");
    // With retries off, each exec makes one attempt and ends with its own done event, which leaves
    // the repeating to the caller.
    queued.setTentativiEnabled(false);
    Done queuedDone(queued);
    for (int run = 1; run <= 2; ++run) {
        queued.exec(ActionAbstract::DLG_NO);
        // done.wait() would return at once in the second round, because count is already 1 by
        // then.
        ASSERT_TRUE(waitUntil([&] { return queuedDone.count == run; }));
        EXPECT_EQ(queued.tentativi(), run); // the counter goes on across runs
    }
    testsupport::spinFor(150);
    EXPECT_EQ(queuedDone.count, 2);
    // The counter runs on from exec to exec, so only reset brings it back to 0; it clears the
    // status of the last run too.
    queued.reset();
    EXPECT_EQ(queued.tentativi(), 0);
    EXPECT_EQ(queued.responseStatus(), 0);
}

TEST(ActionAbstractQS, CallTimeoutEndsAStalledAttemptAsANetworkFailure)
{
    Service service({"--delay", "5000"});
    ActionQSGetConfig action;
    // With a single attempt, the time until the done event is that of one call and has no retry
    // delay in it.
    action.setActionMaxTentativi(1);
    action.setActionCallTimeout(150);
    Done done(action);
    action.exec(ActionAbstract::DLG_NO);
    ASSERT_TRUE(done.wait(3000)); // long before the stand-in would answer
    EXPECT_EQ(action.responseStatus(), 0);
    EXPECT_TRUE(action.fatalError());
}

TEST(ActionAbstractQS, DialogFlagsRaiseTheNetworkErrorEventAtMostOncePerRun)
{
    struct Case {
        QString flags;
        QString action; // "" fetches the configuration (success)
        bool down;
        // Whether the dialog event is expected for this combination.
        bool raised;
    };
    Service service;
    const QString dead = deadAddress();
    // The network flag reacts to the dead address alone, the any-fail flag to a refusal as well.
    // The fatal flag skips "no.such.action", since that refusal is not fatal, but fires for the
    // dead address. DLG_NO and a successful run raise nothing.
    const QList<Case> cases{
        {ActionAbstract::DLG_FOR_NETWORK_FAIL, "push.register", true, true},
        {ActionAbstract::DLG_FOR_NETWORK_FAIL, "no.such.action", false, false},
        {ActionAbstract::DLG_FOR_ANY_FAIL, "push.register", true, true},
        {ActionAbstract::DLG_FOR_ANY_FAIL, "no.such.action", false, true},
        {ActionAbstract::DLG_FOR_FATAL_ERROR, "no.such.action", false, false},
        {ActionAbstract::DLG_FOR_FATAL_ERROR, "push.register", true, true},
        {ActionAbstract::DLG_NO, "push.register", true, false},
        {ActionAbstract::DLG_FOR_ANY_FAIL, "", false, false},
    };
    for (const Case &c : cases) {
        NamedAction action(c.action);
        // Two attempts, so that an event raised for each failed attempt would give 2 and not 1.
        action.setActionMaxTentativi(2);
        if (c.down)
            action.setActionWebUrl(dead);
        if (c.action.isEmpty()) {
            action.setActionWebUrl(service.process.baseUrl() + "xml/config.aspx");
            action.setActionWebMethod("GET");
        }
        int raised = 0;
        QObject owner;
        // Common is shared by all rounds, so each has its own counter and its own listener owner.
        Common::that().addEventListener(Common::SHOW_NETWORK_ERROR_DIALOG, &owner, [&](platform::Event &) { ++raised; });
        Done done(action);
        action.exec(c.flags);
        ASSERT_TRUE(done.wait());
        EXPECT_EQ(raised, c.raised ? 1 : 0) << c.flags.toStdString() << " " << c.action.toStdString();
    }
}

TEST(ActionAbstractQS, ToJsonFromJsonKeepsAllTenMembers)
{
    testsupport::TestPlatform platform;
    ActionQSPushRegister original;
    // The explicit null has to survive as a member of the arguments and not vanish on the way.
    original.setActionArgs(QJsonObject{{"UserUid", "u"}, {"n", QJsonValue::Null}});
    original.setActionMaxTentativi(7);
    // The expiry, address and method differ from the defaults of -1 and null checked further down,
    // so a member lost in either direction shows.
    original.setActionExpirationTime(1766480000123);
    original.setActionWebUrl("http://x/y");
    original.setActionWebMethod("GET");
    original.setActionCallTimeout(1234);

    ActionQSPushRegister rebuilt;
    // The ids must differ beforehand, or their equality after fromJson would prove nothing.
    ASSERT_NE(rebuilt.ActionId(), original.ActionId());
    rebuilt.fromJson(original.toJson());
    EXPECT_EQ(rebuilt.ActionId(), original.ActionId());
    EXPECT_EQ(rebuilt.ActionName(), "push.register");
    EXPECT_EQ(rebuilt.ActionFlags(), ActionAbstractQS::WEBCALL_CRYPTED);
    EXPECT_EQ(rebuilt.ActionMaxTentativi(), 7);
    EXPECT_EQ(rebuilt.ActionArgs(), original.ActionArgs());
    EXPECT_EQ(rebuilt.ActionType(), "org.quarn.actions.qs.ActionQSPushRegister");
    EXPECT_EQ(rebuilt.ActionExpirationTime(), 1766480000123);
    EXPECT_EQ(rebuilt.ActionWebUrl(), "http://x/y");
    EXPECT_EQ(rebuilt.ActionWebMethod(), "GET");
    EXPECT_EQ(rebuilt.ActionCallTimeout(), 1234);
    EXPECT_EQ(rebuilt.toJson(), original.toJson());

    // Defaults survive too: null address and method, -1 expiry.
    ActionQSPushRegister plain, plainBack;
    plainBack.fromJson(plain.toJson());
    EXPECT_TRUE(plainBack.ActionWebUrl().isNull());
    EXPECT_TRUE(plainBack.ActionWebMethod().isNull());
    EXPECT_EQ(plainBack.ActionExpirationTime(), -1);
    EXPECT_FALSE(plainBack.expired());

    // Absent members: null texts and arguments, 0 numbers, an expiry that never comes.
    ActionQSPushRegister sparse;
    sparse.fromJson(R"({"ActionId":"ABC"})");
    EXPECT_EQ(sparse.ActionId(), "ABC");
    // fromJson overwrites members that the text does not have: the name was "push.register" from
    // the constructor and is now null.
    EXPECT_TRUE(sparse.ActionName().isNull());
    EXPECT_TRUE(sparse.ActionArgs().isNull());
    EXPECT_EQ(sparse.ActionFlags(), 0u);
    EXPECT_EQ(sparse.ActionMaxTentativi(), 0);
    EXPECT_EQ(sparse.ActionCallTimeout(), 0);
    // NaN and not 0, which would be a moment in 1970 and long past. Comparisons with NaN are
    // false, so such an action does not expire.
    EXPECT_TRUE(std::isnan(sparse.ActionExpirationTime()));
    EXPECT_FALSE(sparse.expired());

    // A text that does not parse changes nothing, whereas a valid but sparse one clears what it
    // leaves out.
    const QString before = original.toJson();
    original.fromJson("{not json");
    original.fromJson("");
    EXPECT_EQ(original.toJson(), before);
}

TEST(ActionAbstractQS, TokenTravelsAsAnArgumentWithTheCacheFlag)
{
    Service service;
    // The blanks around the token show which way it took: one path trims it, the other sends it as
    // it is.
    auto session = std::make_shared<QuarnSession>(
        QJsonObject{{"SessionType", "FB"}, {"user", QJsonObject{{"Uid", "u"}, {"authTokenMD5", " T0K "}}}});

    NamedAction noSession("no.such.action", ActionAbstractQS::WEBCALL_AUTHENTICATE_CACHE);
    // Without a session the cache flag still adds the entry, with an empty text.
    EXPECT_EQ(noSession.ActionArgs(), (QJsonObject{{"zorcus", ""}}));

    NamedAction cached("no.such.action",
                       ActionAbstractQS::WEBCALL_AUTHENTICATE | ActionAbstractQS::WEBCALL_AUTHENTICATE_CACHE, session);
    cached.setActionMaxTentativi(1);
    // The cache flag puts the trimmed token into the arguments before any call is made.
    EXPECT_EQ(cached.ActionArgs(), (QJsonObject{{"zorcus", "T0K"}}));
    cached.setActionArgs(QJsonObject{{"zorcus", "mine"}});
    EXPECT_EQ(cached.ActionArgs()["zorcus"], "mine"); // an existing entry stays

    NamedAction authenticated("no.such.action", ActionAbstractQS::WEBCALL_AUTHENTICATE, session);
    authenticated.setActionMaxTentativi(1);
    // Each run is awaited before the next begins, which fixes the order of the two requests
    // compared below.
    for (NamedAction *a : {&cached, &authenticated}) {
        Done done(*a);
        a->exec(ActionAbstract::DLG_NO);
        ASSERT_TRUE(done.wait());
    }
    waitUntil([&] { return service.process.requests().size() >= 2; });
    ASSERT_EQ(service.process.requests().size(), 2);
    // This action has both flags, yet the caller's own entry goes out and no token replaces it.
    EXPECT_EQ(service.process.requests()[0]["body"].toObject()["zorcus"], "mine");
    // With the authenticate flag alone the session's token is sent untrimmed.
    EXPECT_EQ(service.process.requests()[1]["body"].toObject()["zorcus"], " T0K ");
}

TEST(ActionAbstractQS, AJsonAnswerThatIsNoObjectIsAServiceNoAndKept)
{
    testsupport::TestPlatform platform;
    testsupport::TestHttpServer server;
    const std::pair<QByteArray, QJsonValue> cases[] = {
        {"[1]", QJsonArray{1}}, {"42", 42}, {"\"ok\"", "ok"}, {"true", true}};
    for (const auto &[body, value] : cases) {
        SCOPED_TRACE(body.toStdString());
        // Each body gets a path of its own, so no round can be answered with the body of another.
        const QByteArray path = "/v" + QByteArray::number(qHash(body));
        server.answer(path, testsupport::HttpAnswer::body(body, 200, "application/json"));
        NamedAction action("x");
        action.setActionWebUrl(server.url(QString::fromLatin1(path)));
        action.setActionMaxTentativi(1);
        Done done(action);
        action.exec(ActionAbstract::DLG_NO);
        ASSERT_TRUE(done.wait());
        EXPECT_EQ(action.responseStatus(), ActionAbstractQS::RESPONSE_ERROR_GENERIC_FAIL);
        EXPECT_EQ(action.responseData(), value);
        EXPECT_TRUE(action.fatalError()); // no "error_fatal" false in it
    }
}

TEST(ActionAbstractQS, EachFailedAttemptIsLoggedWithoutArguments)
{
    testsupport::TestPlatform platform;
    testsupport::TestHttpServer server;
    server.answer("/boom", testsupport::HttpAnswer::body("{}", 500, "application/json"));
    // The connection breaks off during an answer with status 200, so the status alone must not
    // count as success.
    server.answer("/drop", testsupport::HttpAnswer(200).drop());
    server.answer("/text", testsupport::HttpAnswer::body("<html>", 200, "text/html"));
    server.answer("/no", testsupport::HttpAnswer::body("{\"Success\": false, \"error_fatal\": false}", 200,
                                                       "application/json"));
    server.answer("/yes", testsupport::HttpAnswer::body("{\"Success\": true}", 200, "application/json"));
    const struct {
        QString url;
        QString reason; // null: nothing logged
    } cases[] = {
        {deadAddress(), "the connection was refused"},
        {server.url("/drop"), "the connection was closed before the whole answer"},
        {server.url("/boom"), "HTTP status 500"},
        {server.url("/text"), "the answer is no JSON"},
        {server.url("/no"), "the service said no"},
        {server.url("/yes"), QString()},
    };
    QStringList lines;
    const int sink = platform::Log::addSink([&](const QString &line) { lines << line; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        lines.clear();
        ActionQSGetConfig action(nullptr, c.url);
        action.setActionMaxTentativi(2);
        // Recognisable values that must not turn up in the log.
        action.setActionArgs(QJsonObject{{"zorcus", "SECRET-TOKEN"}, {"FirstName", "Mario"}});
        Done done(action);
        action.exec(ActionAbstract::DLG_NO);
        ASSERT_TRUE(done.wait());
        // Only lines that name this action's type count as its attempts; other parts may log in
        // between.
        const QStringList failed = lines.filter(ActionQSGetConfig::TYPE);
        if (c.reason.isNull()) {
            EXPECT_TRUE(failed.isEmpty()) << failed.join('\n').toStdString();
            continue;
        }
        // One line for each of the two attempts, not one for the whole run.
        ASSERT_EQ(failed.size(), 2) << lines.join('\n').toStdString();
        EXPECT_TRUE(failed[0].contains("attempt 1 of 2")) << failed[0].toStdString();
        EXPECT_TRUE(failed[1].contains("attempt 2 of 2")) << failed[1].toStdString();
        EXPECT_TRUE(failed[1].contains(c.reason)) << failed[1].toStdString();
        // Goes through all captured lines, not only those of the failed attempts.
        for (const QString &line : lines)
            EXPECT_FALSE(line.contains("SECRET-TOKEN") || line.contains("Mario")) << line.toStdString();
    }
    // The sink writes into the local list and must not outlive it.
    platform::Log::removeSink(sink);
}
