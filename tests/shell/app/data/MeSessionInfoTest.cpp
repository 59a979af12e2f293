/*
 * Checks which saved sessions are accepted, how one survives a restart, and what a save sends to
 * the service. Two helpers build the JSON: a session object, then the text with that object under
 * "_session", which is what fromJson reads. The tests move from parsing alone to saving through
 * DataManager and on to the requests a save causes. State passes from one run to the next in the
 * file that mainStore names, so a test calls newPlatform before it asks me() for what was stored.
 */
#include "Globals.h"
#include "Int21h.h"
#include "app/data/DataManager.h"
#include "app/data/MeSessionInfo.h"
#include "social/QuarnSession.h"
#include "social/data/QuarnSocialUser.h"
#include "support/LoopHelpers.h"
#include "support/TestInstallation.h"

#include <QFileInfo>
#include <QJsonObject>

#include <gtest/gtest.h>

using testsupport::readAll;

namespace {
// The status decides most cases: below 0 the session reads as null, 0 reads but is not ready, and
// above 0 it is ready and a save sends an update.
QJsonObject session(qint32 status, bool connected = true)
{
    return {{"SessionType", "FB"},
            {"Connected", connected},
            {"user", QJsonObject{{"Uid", "u1"}, {"NickName", "nick"}, {"Status", status}, {"authToken", "tok"}}}};
}

// Takes any JSON value, so the member can be the session object itself or, as in the last case
// below, a string holding its Base64 text.
QString fileText(const QJsonValue &sessionMember)
{
    return Int21h::jsonEncode(QJsonObject{{"_session", sessionMember}});
}

const QString kUpdate = QStringLiteral("user.remote.info.update");
} // namespace

TEST(MeSessionInfoTest, OnlyAConnectedSessionWithoutNegativeStatusReads)
{
    struct Case {
        const char *name;
        QString text;
        int status; // -2: reads as null
    } cases[] = {
        {"not JSON", "{\"_session\": ", -2},
        {"no session member", "{}", -2},
        {"not connected", fileText(session(1, false)), -2},
        {"negative status", fileText(session(-1)), -2},
        {"status 0", fileText(session(0)), 0},
        {"status 2", fileText(session(2)), 2},
        {"url-safe Base64 text", fileText(Int21h::base64UrlEncode(Int21h::jsonEncode(session(1)))), 1},
    };
    for (const Case &c : cases) {
        const auto info = MeSessionInfo::fromJson(c.text);
        // The null cases are marked with -2 because -1 is a real answer: an info without a session
        // reports it, as checked after the loop.
        if (c.status == -2) {
            EXPECT_EQ(info, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->sessionStatus(), c.status) << c.name;
        EXPECT_EQ(info->sessionReady(), c.status > 0) << c.name;
        EXPECT_EQ(info->info()->NickName(), "nick") << c.name;
        EXPECT_EQ(info->user()->Uid(), "u1") << c.name;
    }

    const MeSessionInfo none;
    EXPECT_EQ(none.sessionStatus(), -1);
    EXPECT_FALSE(none.sessionReady());
    EXPECT_EQ(none.info(), nullptr);
    // A null pointer gives a null string, while an info without a session still gives a document
    // whose member is null.
    EXPECT_TRUE(MeSessionInfo::toJson(nullptr).isNull());
    EXPECT_EQ(Int21h::jsonDecode(MeSessionInfo::toJson(&none)), QJsonObject({{"_session", QJsonValue::Null}}));
}

TEST(MeSessionInfoTest, ASavedSessionReadsBackAndAForgottenOrTamperedOneReadsEmpty)
{
    testsupport::TestInstallation installation;
    installation.newPlatform({.offline = true});
    const QString file = installation.mainStore("meSessionInfo");

    auto first = DataManager::that().me();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->sessionStatus(), -1);
    EXPECT_EQ(DataManager::that().me(), first); // kept in memory

    // Status 0: saved, nothing sent. Each save scrambles afresh.
    const auto info = MeSessionInfo::fromJson(fileText(session(0)));
    DataManager::that().setMe(info);
    const QByteArray once = readAll(file);
    DataManager::that().setMe(info);
    const QByteArray twice = readAll(file);
    EXPECT_FALSE(once.isEmpty());
    EXPECT_NE(once, twice);

    // The new platform makes me() read the file again instead of answering with the object kept in
    // memory.
    installation.newPlatform({.offline = true}); // a new run
    const auto read = DataManager::that().me();
    ASSERT_NE(read->session(), nullptr);
    EXPECT_EQ(read->session()->SessionType(), "FB");
    EXPECT_TRUE(read->session()->Connected());
    EXPECT_EQ(read->user()->NickName(), "nick");
    EXPECT_EQ(read->user()->DeviceUid(), Globals::deviceUid()); // this device's live facts
    EXPECT_EQ(installation.requestsOfAction(kUpdate).size(), 0);

    // A file changed outside the application fails its checksum.
    QByteArray tampered = twice;
    // The byte changes whatever it was: 'A' becomes 'B', and 'Z', for instance, becomes 'A'.
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    ASSERT_TRUE(testsupport::writeFile(file, tampered));
    installation.newPlatform({.offline = true});
    EXPECT_EQ(DataManager::that().me()->session(), nullptr);

    DataManager::that().setMe(nullptr);
    EXPECT_FALSE(QFileInfo::exists(file));
    // After forgetting, me() still gives an object and not null, so callers can ask for its
    // status.
    ASSERT_NE(DataManager::that().me(), nullptr);
    EXPECT_EQ(DataManager::that().me()->sessionStatus(), -1);
}

TEST(MeSessionInfoTest, SavingAReadySessionSendsOneUpdateWithTenAttempts)
{
    // The service keeps failing far longer than ten attempts last, so the sender's own limit is
    // what ends them.
    testsupport::TestInstallation installation({"--fail", "1000"});
    installation.newPlatform();
    DataManager::that().setMe(MeSessionInfo::fromJson(fileText(session(1))));
    EXPECT_TRUE(QFileInfo::exists(installation.mainStore("meSessionInfo")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return installation.requestsOfAction(kUpdate).size() == 10; }));
    // Time for an eleventh request to arrive, which the wait for exactly ten would not notice.
    testsupport::spinFor(300);
    const auto sent = installation.requestsOfAction(kUpdate);
    EXPECT_EQ(sent.size(), 10);
    EXPECT_EQ(sent.first()["body"].toObject()["Uid"], "u1");
    EXPECT_EQ(sent.first()["body"].toObject()["updateUserStatus"], "-1");
}
