/*
 * Checks AzurePushNotification against two push services: FakePushService, whose signals and state
 * the test drives by hand, and PushSimulator, which answers through the event loop. init() picks a
 * service and asks for authorisation, an authorised status leads to registration, and the
 * resulting token or message comes out as an event. record() collects those events in a Recorded,
 * which the tests compare with what was sent in.
 */
#include "azure/push/AzureEventMessage.h"
#include "azure/push/AzureEventRegistration.h"
#include "azure/push/AzurePushNotification.h"
#include "platform/push/PushSimulator.h"
#include "support/FakePushService.h"
#include "support/LoopHelpers.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using platform::PushSimulator;
using testsupport::FakePushService;

namespace {
struct Recorded {
    QStringList tokens;
    QList<AzurePushMessage> messages;
};

// The listeners hold a reference to r, so it must live as long as events can arrive. The
// static_casts rely on the event name, which decides the class of the event.
void record(AzurePushNotification &manager, QObject *owner, Recorded &r)
{
    manager.addEventListener(AzureEventRegistration::PUSH_REGISTRATION_DONE, owner, [&r](platform::Event &e) {
        r.tokens.append(static_cast<AzureEventRegistration &>(e).devicePushToken());
    });
    manager.addEventListener(AzureEventMessage::PUSH_MESSAGE_IN, owner, [&r](platform::Event &e) {
        r.messages.append(static_cast<AzureEventMessage &>(e).message());
    });
}
} // namespace

TEST(AzurePushNotification, PayloadFormsGiveTheirMessage)
{
    struct Case {
        const char *name;
        QString payload;
        QString title, body;
        QJsonValue data;
    };
    const QJsonValue d = QJsonObject{{"album", "AB"}};
    // If both forms are present, aps wins as a whole: the body stays empty and isn't filled from
    // "NB". A malformed alert costs only the texts, as data still arrives as 5. With neither form
    // present, even a valid data of 1 is dropped and reads as null.
    const QList<Case> cases{
        {"ios", R"({"aps":{"alert":{"title":"T","body":"B"}},"data":{"album":"AB"}})", "T", "B", d},
        {"android", R"({"notification":{"title":"T2","body":"B2"},"data":{"album":"AB"}})", "T2", "B2", d},
        {"both reads iOS", R"({"aps":{"alert":{"title":"T"}},"notification":{"title":"N","body":"NB"}})", "T", "", QJsonValue::Null},
        {"alert not an object", R"({"aps":{"alert":"hello"},"data":5})", "", "", 5},
        {"neither form", R"({"title":"x","data":1})", "", "", QJsonValue::Null},
        {"not JSON", "title=T", "", "", QJsonValue::Null},
        {"not an object", "[1,2]", "", "", QJsonValue::Null},
    };
    FakePushService push;
    // Already authorised before init(), so registration happens during init() and the count below
    // is 1 without any change of status.
    push.status = QString::fromLatin1(platform::PushService::AUTHORISED);
    AzurePushNotification manager(&push);
    QObject owner;
    Recorded r;
    record(manager, &owner, r);
    manager.init("12345");
    ASSERT_EQ(push.registrations, 1);
    for (const Case &c : cases) {
        emit push.notificationReceived("active", true, c.payload);
        ASSERT_FALSE(r.messages.isEmpty()) << c.name;
        // Taking the message out empties the list, so the next round's check can't pass on an old
        // message, and exactly one is expected after the loop.
        const AzurePushMessage m = r.messages.takeLast();
        EXPECT_EQ(m.applicationState, "active") << c.name;
        EXPECT_TRUE(m.startup) << c.name;
        EXPECT_EQ(m.title, c.title) << c.name;
        EXPECT_EQ(m.body, c.body) << c.name;
        EXPECT_EQ(m.data, c.data) << c.name;
    }
    // A selected notification is read the same way.
    emit push.notificationSelected("background", false, cases[1].payload);
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_EQ(r.messages[0].title, "T2");
    EXPECT_FALSE(r.messages[0].startup);
}

// The fake offers gcm unless its services are replaced. The sender id is handed over only with
// gcm; apns is set up without it.
TEST(AzurePushNotification, ChoosesGcmWithSenderThenApnsThenNothing)
{
    FakePushService push;
    AzurePushNotification gcm(&push);
    gcm.init("777");
    EXPECT_EQ(push.setupService, "gcm");
    EXPECT_EQ(push.setupSender, "777");
    EXPECT_EQ(push.authorisationRequests, 1);

    FakePushService apnsOnly;
    apnsOnly.services = {"apns"};
    AzurePushNotification apns(&apnsOnly);
    apns.init("777");
    EXPECT_EQ(apnsOnly.setupService, "apns");
    EXPECT_TRUE(apnsOnly.setupSender.isEmpty());

    FakePushService none;
    none.services = {};
    AzurePushNotification noService(&none);
    noService.init("777");
    // Null, not merely empty: setup was not reached. The user isn't asked for permission either if
    // there is no service to register with.
    EXPECT_TRUE(none.setupService.isNull());
    EXPECT_EQ(none.authorisationRequests, 0);

    FakePushService unsupported;
    unsupported.supported = false;
    AzurePushNotification off(&unsupported);
    off.init("777");
    EXPECT_TRUE(unsupported.setupService.isNull());
    EXPECT_TRUE(off.devicePushToken().isNull());
}

TEST(AzurePushNotification, RegistersOnceEvenWhenAuthorisationRepeats)
{
    FakePushService push;
    AzurePushNotification manager(&push);
    QObject owner;
    Recorded r;
    record(manager, &owner, r);
    manager.init("1");
    push.changeAuthorisation("authorised");
    push.changeAuthorisation("authorised");
    // Each authorised status registers again with the push service. The event listeners must not
    // multiply along with it, or the single token below would be reported twice.
    EXPECT_EQ(push.registrations, 2);
    emit push.registrationSucceeded("tok");
    EXPECT_EQ(r.tokens, QStringList{"tok"}); // one subscription, one event
    emit push.notificationReceived("active", false, "{}");
    EXPECT_EQ(r.messages.size(), 1);
}

TEST(AzurePushNotification, SimulatedUserRefusingOrAccepting)
{
    struct Case {
        const char *answer;
        bool registers;
    };
    // Only "accepted" and "authorised" lead to a token; "refused", "denied" and "not_determined"
    // leave the manager without one.
    for (const Case c : {Case{"refused", false}, Case{"not_determined", false}, Case{"accepted", true},
                         Case{"denied", false}, Case{"authorised", true}}) {
        PushSimulator::Config config;
        config.authorisation = c.answer;
        config.token = "sim-token-1";
        PushSimulator sim(config);
        AzurePushNotification manager(&sim);
        QObject owner;
        Recorded r;
        record(manager, &owner, r);
        EXPECT_TRUE(manager.devicePushToken().isNull());
        manager.init("42");
        if (c.registers) {
            // The simulator delivers its token later, through the event loop, so the test waits
            // for it here.
            ASSERT_TRUE(testsupport::waitUntil([&] { return !r.tokens.isEmpty(); })) << c.answer;
            EXPECT_EQ(r.tokens, QStringList{"sim-token-1"});
            EXPECT_EQ(manager.devicePushToken(), "sim-token-1");
            EXPECT_EQ(sim.service(), "gcm");
            EXPECT_EQ(sim.senderId(), "42");
        } else {
            // A token that doesn't come can't be waited for, so the loop runs for 50 ms to give a
            // wrong registration the chance to show.
            testsupport::spinFor(50);
            EXPECT_TRUE(r.tokens.isEmpty()) << c.answer;
            EXPECT_TRUE(manager.devicePushToken().isNull()) << c.answer;
        }
    }
}
