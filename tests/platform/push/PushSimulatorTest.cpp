/*
 * Runs the push service against a simulator fed from a JSON file instead of a real push provider.
 * The file supplies the answer to the authorisation request, the token and the notifications, and
 * the service passes them on through its signals. The first test follows the order a client uses:
 * connect, set up, ask for authorisation, wait for the status to change, then register.
 */
#include "platform/push/PushSimulator.h"
#include "support/LoopHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::PushService;
using platform::PushSimulator;

TEST(PushSimulator, FileDrivesAnswerTokenAndNotifications)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("push.json");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The second notification leaves out kind, state and startup; it is expected among the
    // received ones, not the selected.
    f.write(R"({"authorisation":"accepted","token":"T-1","services":["apns"],
        "notifications":[{"kind":"selected","applicationState":"inactive","startup":true,
                          "payload":{"aps":{"alert":{"title":"x"}}}},
                         {"payload":"not json"}]})");
    f.close();

    auto push = PushService::create({true, file, {}, {}});
    ASSERT_TRUE(push->isSupported());
    EXPECT_FALSE(push->isServiceSupported("gcm"));
    EXPECT_TRUE(push->isServiceSupported("apns"));
    EXPECT_EQ(push->authorisationStatus(), "not_determined");

    struct Note {
        QString state;
        bool startup;
        QString payload;
    };
    QStringList tokens;
    QList<Note> selected, received;
    // Connected before setup(), so that no early signal can be missed.
    QObject::connect(push.get(), &PushService::registrationSucceeded, [&](const QString &t) { tokens.append(t); });
    QObject::connect(push.get(), &PushService::notificationSelected,
                     [&](const QString &s, bool st, const QString &p) { selected.append({s, st, p}); });
    QObject::connect(push.get(), &PushService::notificationReceived,
                     [&](const QString &s, bool st, const QString &p) { received.append({s, st, p}); });
    push->setup("apns", {});
    push->requestAuthorisation();
    ASSERT_TRUE(testsupport::waitUntil([&] { return push->authorisationStatus() == "authorised"; }));
    push->registerForPush();
    // This waits for the last notification in the file; the token and the selected notification
    // must have arrived by then too.
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.count() == 1; }));
    EXPECT_EQ(tokens, QStringList{"T-1"});
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0].state, "inactive");
    EXPECT_TRUE(selected[0].startup);
    // A payload given as a JSON object arrives as compact text, whereas one given as a string is
    // passed on unchanged.
    EXPECT_EQ(selected[0].payload, R"({"aps":{"alert":{"title":"x"}}})");
    EXPECT_EQ(received[0].payload, "not json");
}

TEST(PushSimulator, WithoutSimulatorPushIsUnsupportedAndBadFilesKeepDefaults)
{
    EXPECT_FALSE(PushService::create({})->isSupported());
    EXPECT_FALSE(PushService::instance()->isSupported());

    PushSimulator::Config config;
    QString error;
    EXPECT_FALSE(PushSimulator::loadConfig("/nonexistent/push.json", config, &error));
    EXPECT_FALSE(error.isEmpty());
    QTemporaryDir dir;
    QFile f(dir.filePath("bad.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Single quotes are not valid JSON, so parsing fails and the config must keep its default
    // token.
    f.write("{\"token\": 'x'}");
    f.close();
    EXPECT_FALSE(PushSimulator::loadConfig(f.fileName(), config, &error));
    EXPECT_EQ(config.token, "simulated-push-token");

    // Options override the file; an empty token makes registration fail.
    auto push = PushService::create({true, {}, "authorised", {}});
    // No file is named here, so the status comes from the option; in the first test it began as
    // "not_determined".
    EXPECT_EQ(push->authorisationStatus(), "authorised");
}
