/*
 * Checks that a session can be built from JSON or from its stored text and written out again. Its
 * values are taken over only when the source holds a user object; otherwise the defaults stay. The
 * user inside a session describes the current device, so device values in the source give way to
 * live ones.
 */
#include "Globals.h"
#include "Int21h.h"
#include "social/QuarnSession.h"
#include "support/TestPlatform.h"

#include <QJsonObject>

#include <gtest/gtest.h>

TEST(QuarnSession, WithoutAUserItKeepsItsDefaults)
{
    testsupport::TestPlatform platform;
    // Each source fails at a different step: no object, no user, a user that is no object, text
    // that cannot be decoded, and text that decodes to an array.
    const QList<QJsonValue> sources{
        QJsonValue::Null,
        QJsonObject{{"SessionType", "FB"}, {"Connected", true}},
        QJsonObject{{"user", QJsonValue::Null}, {"Connected", true}},
        QJsonObject{{"user", false}, {"Connected", true}},
        QString("not base64 of json!"),
        Int21h::base64UrlEncode("[1,2]"),
        QJsonValue(42),
    };
    for (const QJsonValue &src : sources) {
        QuarnSession s(src);
        EXPECT_FALSE(s.Connected());
        EXPECT_EQ(s.SessionType(), "");
        EXPECT_FALSE(s.user());
        EXPECT_EQ(s.Status(), -1);
        EXPECT_TRUE(s.authTokenMD5().isNull());
        // The status is kept in the user, so without one the new value has nowhere to go and -1
        // remains.
        s.setStatus(5);
        EXPECT_EQ(s.Status(), -1);
        EXPECT_EQ(s.toJsonObject()["user"], QJsonValue::Null);
    }
    EXPECT_EQ(QuarnSession::GM, "GO");
}

TEST(QuarnSession, ReadsItsOwnJsonBackWithThisDevicesFacts)
{
    testsupport::TestPlatform platform;
    const QJsonObject user{{"Uid", "u1"},        {"Email", "a@b.it"},         {"Status", 2},
                           {"authToken", "tok"}, {"authTokenMD5", "TOKMD5"},  {"DeviceUid", "another-device"},
                           {"metadata7", "m7"},  {"Age", QJsonObject{{"y", 30}}}};
    QuarnSession s(QJsonObject{{"SessionType", "GO"}, {"Connected", 1}, {"user", user}});
    ASSERT_TRUE(s.user());
    EXPECT_TRUE(s.user()->me());
    EXPECT_TRUE(s.Connected());
    EXPECT_EQ(s.SessionType(), "GO");
    EXPECT_EQ(s.Status(), 2);
    EXPECT_EQ(s.authTokenMD5(), "TOKMD5");
    EXPECT_EQ(s.authToken(), "tok");
    EXPECT_EQ(s.user()->DeviceUid(), Globals::deviceUid());
    s.setStatus(4);
    EXPECT_EQ(s.user()->Status(), 4);

    const QJsonObject written = s.toJsonObject();
    // The status is written beside the user as well, and shows the 4 set after reading, not the 2
    // from the source.
    EXPECT_EQ(written.size(), 6);
    EXPECT_EQ(written["Status"], 4);
    EXPECT_EQ(written["user"].toObject().size(), 43);
    EXPECT_EQ(written["user"].toObject()["DeviceUid"], Globals::deviceUid());

    // The stored form: url-safe Base64 of the JSON text.
    const QuarnSession back(Int21h::base64UrlEncode(s.toJson()));
    ASSERT_TRUE(back.user());
    EXPECT_EQ(back.SessionType(), "GO");
    EXPECT_TRUE(back.Connected());
    QJsonObject a = back.toJsonObject()["user"].toObject(), b = written["user"].toObject();
    // The save time is read from the clock at each writing, so the two copies may differ in it.
    a.remove("DeviceSaveUtcTime");
    b.remove("DeviceSaveUtcTime");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a["DeviceChanneUid"], Int21h::MD5(Globals::deviceUid() + "|u1"));
    EXPECT_EQ(a["Age"], (QJsonObject{{"y", 30}}));
}
