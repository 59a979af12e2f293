#include "AppContext.h"
#include "Int21h.h"
#include "JSON2.h"
#include "event/WebCallEvent.h"
#include "social/QuarnServices.h"
#include "social/QuarnSession.h"
#include "support/DevServiceProcess.h"
#include "support/LoopHelpers.h"
#include "support/TestHttpServer.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

using testsupport::HttpAnswer;
using testsupport::TestHttpServer;

namespace {
// Sets the base address for one test and puts the previous one back.
struct BaseUrl {
    // Initialised before the constructor body runs, so it still reads the old address.
    QString previous = QuarnServices::BaseUrl();
    explicit BaseUrl(const QString &url) { QuarnServices::setBaseUrl(url); }
    ~BaseUrl() { QuarnServices::setBaseUrl(previous); }
};

// Sends and waits for the completion event; gives the answer object.
QJsonValue sendAndRead(ServiceWebCall &call, bool post, const std::optional<QJsonObject> &args = std::nullopt)
{
    QJsonValue answer;
    bool done = false;
    // Declared after the two variables the listener captures by reference, so it is destroyed
    // before them.
    QObject owner;
    call.addEventListener(WebCallEvent::LOAD_COMPLETED, &owner, [&](platform::Event &e) {
        answer = static_cast<WebCallEvent &>(e).ResponseAsJSON();
        done = true;
    });
    if (post)
        call.doPostJsonCall(args);
    else
        call.doGetJsonCall(args);
    // On a timeout the answer is still null, which some tests expect as a valid result, so the
    // wait needs a check of its own.
    EXPECT_TRUE(testsupport::waitUntil([&] { return done; }));
    // Several tests send the same call again after this, so disposing must leave it usable.
    call.dispose();
    return answer;
}

// Decodes a form body into text values. "a=x%20y" gives "x y"; a "+" would stay a plus, because
// percent decoding leaves it alone.
QJsonObject form(const QByteArray &body)
{
    QJsonObject vars;
    for (const QByteArray &pair : body.split('&')) {
        // Splitting at the first "=" keeps a later one inside the value. Keys are taken as sent,
        // without decoding.
        const qsizetype eq = pair.indexOf('=');
        vars.insert(QString::fromUtf8(pair.left(eq)), QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
    }
    return vars;
}
} // namespace

TEST(QuarnServices, AddressesAndBaseData)
{
    testsupport::TestPlatform platform;
    BaseUrl base("https://svc.example/");
    EXPECT_EQ(QuarnServices::WebServiceUrl(), "https://svc.example/rest/");
    EXPECT_EQ(QuarnServices::BaseUrlSocial(), "https://svc.example/social/");
    EXPECT_EQ(QuarnServices::urlProxy("http://a.b/c?d=1&e=f g"),
              "https://svc.example/social/proxy/?url=http%3A%2F%2Fa.b%2Fc%3Fd%3D1%26e%3Df%20g");
    EXPECT_EQ(QuarnServices::COOKIE_VALUE(), "");

    auto call = QuarnServices::srvNewCall(nullptr, "push.register");
    EXPECT_EQ(call->Url(), "https://svc.example/rest/?action=push.register");
    EXPECT_EQ(call->baseData(), (QJsonObject{{"sessionless", true}}));
    EXPECT_EQ(call->encripted(), 0); // the secure channel is off

    EXPECT_EQ(QuarnServices::srvNewCall(nullptr, "", true, "https://x/y?z=1")->Url(), "https://x/y?z=1");

    const QuarnSession typed(QJsonObject{{"SessionType", "FB"}, {"user", QJsonObject{{"Uid", "u"}}}});
    EXPECT_EQ(QuarnServices::srvNewCall(&typed, "a")->baseData()["zorcus"], "FB");
    EXPECT_EQ(QuarnServices::srvValidateSession1("TOKEN")->baseData()["zorcus"], "TOKEN");
    EXPECT_EQ(QuarnServices::srvUserRegister1("TOKEN")->Url(), "https://svc.example/rest/?action=user.register");

    {
        // The device cookie is the application context's launch parameter.
        platform::LaunchInfo launch;
        launch.parameters = {{"zorsid", "C1"}, {"ConfigUrl", ""}};
        AppContext context(launch);
        EXPECT_EQ(QuarnServices::srvUserLogin()->baseData()["zorsid"], "C1");
    }
    // Launch parameters are class-wide: they stay while any context lives,
    // here the one the first COOKIE_VALUE made.
    EXPECT_EQ(QuarnServices::srvUserLogin()->baseData()["zorsid"], "C1");
}

TEST(QuarnServices, SendsMergedVariablesHeaderAndContentType)
{
    testsupport::TestPlatform platform;
    TestHttpServer server;
    server.answer("/rest/", HttpAnswer::body(R"({"Success":true})", 200, "application/json"));
    BaseUrl base(server.url("/"));

    auto call = QuarnServices::srvNewCall(nullptr, "push.register", true);
    // Defaults go out only when a call passes no arguments. The first body below therefore has no
    // "d", while the GET carries "d=default".
    call->setDefaultArgs({{"d", "default"}});
    EXPECT_EQ(sendAndRead(*call, true, QJsonObject{{"a", "x y"}, {"n", QJsonValue::Null}}),
              (QJsonObject{{"Success", true}}));
    ASSERT_EQ(server.requests().size(), 1);
    const auto &post = server.requests()[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/rest/?action=push.register");
    EXPECT_EQ(post.header("sessionless"), "true");
    EXPECT_EQ(post.header("Content-Type"), "application/x-www-form-urlencoded;charset=utf-8");
    EXPECT_EQ(form(post.body), (QJsonObject{{"sessionless", "true"}, {"a", "x y"}, {"n", ""}}));
    // Null is sent as an empty value. The order of the variables is not fixed here, so "n=" may
    // stand in the middle or at the end.
    EXPECT_TRUE(post.body.contains("n=&") || post.body.endsWith("n="));

    // Without arguments the defaults go; an argument replaces a base entry,
    // and "sessionless" false sends no header.
    sendAndRead(*call, false);
    EXPECT_EQ(server.requests()[1].method, "GET");
    EXPECT_TRUE(server.requests()[1].target.contains("d=default"));
    EXPECT_EQ(server.requests()[1].header("sessionless"), "true");
    // False removes the header, yet the variable itself still travels in the body as the text
    // "false".
    sendAndRead(*call, true, QJsonObject{{"sessionless", false}});
    EXPECT_TRUE(server.requests()[2].header("sessionless").isNull());
    EXPECT_EQ(form(server.requests()[2].body), (QJsonObject{{"sessionless", "false"}}));
}

TEST(QuarnServices, ScrambledModeBothWaysAgainstTheStandIn)
{
    testsupport::TestPlatform platform;
    testsupport::DevServiceProcess service({"--crypt"});
    ASSERT_TRUE(service.start());
    // Read after the start, since the address belongs to the running process.
    BaseUrl base(service.baseUrl());

    auto call = QuarnServices::srvNewCall(nullptr, "no.such.action", true);
    // New calls start with scrambling off, so it is switched on for this call alone.
    call->setEncripted(1);
    const QJsonValue answer = sendAndRead(*call, true, QJsonObject{{"k", "àè"}});
    // An unknown action is enough for this test: a readable refusal shows that the scrambled
    // answer was decoded.
    EXPECT_EQ(answer.toObject()["Success"], false);
    EXPECT_EQ(answer.toObject()["error_fatal"], false);
    const QJsonObject seen = service.requests().last();
    // On the wire there is one field, "xdata"; "variables" holds what the service unpacked from
    // it. The accented text checks that the encoding survives the trip.
    EXPECT_EQ(seen["body"].toObject().keys(), QStringList{"xdata"});
    EXPECT_EQ(seen["variables"].toObject()["k"], "àè");
    EXPECT_EQ(seen["variables"].toObject()["sessionless"], "true");
    EXPECT_EQ(seen["headers"].toObject()["sessionless"], "true");
}

TEST(QuarnServices, ScrambledAnswersThatFailTheChecksumReadAsNull)
{
    testsupport::TestPlatform platform;
    TestHttpServer server;
    const QString good = Int21h::ZorSimpleCrypt(R"({"Success":true})", {}, true);
    QString bad = good;
    // The swap always changes the character: "A" becomes "B" and any other becomes "A". The length
    // stays the same, so only the content is damaged.
    bad[4] = bad[4] == QChar('A') ? QChar('B') : QChar('A');
    // The answers are served in the order they are added, one for each of the three calls below.
    server.answer("/rest/", HttpAnswer::body(JSON2::stringify(QJsonObject{{"xdata", good}}).toUtf8()));
    server.answer("/rest/", HttpAnswer::body(JSON2::stringify(QJsonObject{{"xdata", bad}}).toUtf8()));
    server.answer("/rest/", HttpAnswer::body(R"({"Success":true})"));
    BaseUrl base(server.url("/"));
    auto call = QuarnServices::srvNewCall(nullptr, "a", true);
    call->setEncripted(1);
    EXPECT_EQ(sendAndRead(*call, true), (QJsonObject{{"Success", true}}));
    // A damaged answer still ends in the completion event, with null as its content, so a caller
    // has to check for null there.
    EXPECT_EQ(sendAndRead(*call, true), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(sendAndRead(*call, true), QJsonValue(QJsonValue::Null)); // no "xdata"
    EXPECT_EQ(form(server.requests()[0].body).keys(), QStringList{"xdata"});
}
