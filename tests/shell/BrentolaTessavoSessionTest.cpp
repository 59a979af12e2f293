/*
 * Starts the application offline and watches which requests its activations put out. The path runs
 * from a dispatched ACTIVATE event through the application to the requests that the test
 * installation records, which are then counted by action. The order matters: the first activation
 * must come before a session is set, because a ready session switches the request from a
 * registration to an update.
 */
#include "BrentolaTessavo.h"

#include "Int21h.h"
#include "app/data/DataManager.h"
#include "app/data/MeSessionInfo.h"
#include "support/LoopHelpers.h"
#include "support/TestInstallation.h"

#include "platform/app/Application.h"
#include "platform/display/Stage.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
const QString kRegister = QStringLiteral("push.register");
const QString kUpdate = QStringLiteral("user.remote.info.update");

// The session goes through JSON text, because fromJson expects it encoded and under the _session
// key.
std::shared_ptr<MeSessionInfo> readySession()
{
    const QJsonObject session{{"SessionType", "FB"},
                              {"Connected", true},
                              {"user", QJsonObject{{"Uid", "u7"}, {"NickName", "nick"}, {"Status", 1}}}};
    return MeSessionInfo::fromJson(Int21h::jsonEncode(QJsonObject{{"_session", session}}));
}

void activate()
{
    platform::Event e(platform::Application::ACTIVATE);
    platform::Platform::current()->application().dispatchEvent(e);
}
} // namespace

// Each activation tells the service about this device: a push registration
// while no session is ready, a user-information update once one is.
TEST(BrentolaTessavoSession, ActivationSendsARegistrationOrWithAReadySessionAnUpdate)
{
    testsupport::TestInstallation installation;
    installation.newPlatform({.offline = true});
    platform::Stage stage(QSize(1080, 1920));
    // No frames run, so the requests seen come from activation and the session, not from drawing.
    stage.stopFrames();
    new BrentolaTessavo(&stage);

    activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return installation.requestsOfAction(kRegister).size() == 1; }));
    const QJsonObject registration = installation.requestsOfAction(kRegister).first();
    EXPECT_FALSE(registration["body"].toObject()["DeviceUid"].toString().isEmpty());
    // Checked before the session is set, since setting it already sends an update.
    EXPECT_TRUE(installation.requestsOfAction(kUpdate).isEmpty());

    DataManager::that().setMe(readySession()); // saving a ready session sends one update itself
    ASSERT_TRUE(testsupport::waitUntil([&] { return installation.requestsOfAction(kUpdate).size() == 1; }));
    activate();
    // The count is cumulative: one update from saving the session and one from this activation.
    ASSERT_TRUE(testsupport::waitUntil([&] { return installation.requestsOfAction(kUpdate).size() == 2; }));
    const QJsonObject update = installation.requestsOfAction(kUpdate).last();
    EXPECT_EQ(update["body"].toObject()["Uid"], "u7");
    EXPECT_EQ(update["body"].toObject()["updateUserStatus"], "-1");
    // Leaves time for a stray second registration to show before the final count.
    testsupport::spinFor(200);
    EXPECT_EQ(installation.requestsOfAction(kRegister).size(), 1);
}
