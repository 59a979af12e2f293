/*
 * Checks the three nested user records: how they read JSON, which keys they write, and how one is
 * built from another. A record in me mode answers for its device with live facts, while its stored
 * device values wait underneath until the mode is switched off. Building one record from another
 * goes through what the source reads at that moment, so the source's mode decides which device
 * facts are copied.
 */
#include "Globals.h"
#include "Int21h.h"
#include "JSON2.h"
#include "social/data/QuarnSocialUser.h"
#include "support/LoopHelpers.h"
#include "support/TestPlatform.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

namespace {
QSet<QString> keys(const QJsonObject &o)
{
    // The list is kept in a variable because keys() returns a new list each time, and both
    // iterators must come from the same one.
    const QStringList k = o.keys();
    return {k.begin(), k.end()};
}

const QStringList kChannel{"me", "UserUid", "DeviceType", "DeviceUid", "DevicePushToken", "DeviceChanneUid",
                           "DeviceSaveUtcTime", "Locale"};
const QStringList kRemote{"NickName", "DisplayName", "FirstName", "LastName", "AddressState", "Sex", "Avatar"};
const QStringList kUser{"Uid", "UserName", "LocalId", "Age", "Email", "Mobile", "Tel", "ImageProfile",
                        "BigImageProfile", "Role", "AddressStreet", "AddressNumber", "AddressZip", "AddressTown",
                        "AddressRegion", "Status", "metadata0", "metadata1", "metadata2", "metadata3", "metadata4",
                        "metadata5", "metadata6", "metadata7", "metadata8", "metadata9", "authToken", "authTokenMD5"};
} // namespace

TEST(QuarnRecords, JsonFormsHoldExactlyTheReadableProperties)
{
    testsupport::TestPlatform platform;
    const QSet<QString> channel{kChannel.begin(), kChannel.end()};
    // Each larger record has the keys of the smaller one plus its own: 8 for the channel, 7 more
    // for the remote form and 28 more for the full user, 43 in all. The comparison is exact, so a
    // new property has to be added to these lists too.
    QSet<QString> remote = channel + QSet<QString>{kRemote.begin(), kRemote.end()};
    QSet<QString> user = remote + QSet<QString>{kUser.begin(), kUser.end()};
    EXPECT_EQ(keys(QuarnUserChannelInfo().toJsonObject()), channel);
    EXPECT_EQ(keys(QuarnUserRemoteInfo().toJsonObject()), remote);
    EXPECT_EQ(keys(QuarnSocialUser().toJsonObject()), user);
    EXPECT_EQ(user.size(), 43);

    const QJsonObject defaults = QuarnSocialUser().toJsonObject();
    EXPECT_EQ(defaults["me"], false);
    EXPECT_EQ(defaults["UserUid"], "");
    EXPECT_EQ(defaults["DevicePushToken"], QJsonValue::Null);
    EXPECT_EQ(defaults["DeviceSaveUtcTime"], 0);
    EXPECT_EQ(defaults["Status"], -1);
    EXPECT_EQ(defaults["Age"], QJsonValue::Null);
    // A record that was never filled has empty texts, unlike one read from JSON that lacks the
    // key, whose text is null.
    EXPECT_EQ(defaults["Email"], "");
}

TEST(QuarnRecords, MeModeReadsTheLiveDeviceFacts)
{
    testsupport::TestPlatform platform;
    const QuarnUserChannelInfo device(QJsonValue::Null, true);
    EXPECT_EQ(device.UserUid(), "");
    // The channel value is a hash over the device and the user, so without a user it stays null.
    EXPECT_TRUE(device.DeviceChanneUid().isNull());
    EXPECT_EQ(device.DeviceType(), "DSK");
    EXPECT_EQ(device.DeviceUid(), Globals::deviceUid());
    EXPECT_FALSE(device.DeviceUid().isEmpty());
    EXPECT_EQ(device.Locale(), "it_IT");
    EXPECT_TRUE(device.DevicePushToken().isNull());

    const double first = device.DeviceSaveUtcTime();
    EXPECT_GE(first, double(QDateTime::currentMSecsSinceEpoch() - 1000));
    // The time has millisecond steps. The pause makes sure the clock has moved on, or the strict
    // comparisons below could meet two equal readings.
    testsupport::spinFor(5);
    EXPECT_GT(device.DeviceSaveUtcTime(), first);
    EXPECT_GT(device.toJsonObject()["DeviceSaveUtcTime"].toDouble(), first);
    EXPECT_EQ(device.toJsonObject()["DeviceChanneUid"], QJsonValue::Null);

    // Stored device values are kept but not read back in me mode.
    QuarnUserChannelInfo stored(QJsonObject{{"UserUid", "u1"}, {"DeviceUid", "d-stored"}, {"DeviceType", "IOS"},
                                            {"DeviceChanneUid", "X"}, {"Locale", "en_US"}},
                                true);
    EXPECT_EQ(stored.DeviceUid(), Globals::deviceUid());
    EXPECT_EQ(stored.DeviceChanneUid(), Int21h::MD5(Globals::deviceUid() + "|u1"));
    EXPECT_EQ(stored.DeviceChanneUid().size(), 32);
    EXPECT_EQ(stored.DeviceChanneUid(), stored.DeviceChanneUid().toUpper());
    // Switching the mode off brings the stored values back, which shows that me mode replaces them
    // on reading and does not overwrite them.
    stored.setMe(false);
    EXPECT_EQ(stored.DeviceUid(), "d-stored");
    EXPECT_EQ(stored.DeviceType(), "IOS");
    EXPECT_EQ(stored.DeviceChanneUid(), "X");
    EXPECT_EQ(stored.Locale(), "en_US");
}

TEST(QuarnRecords, ReadingRules)
{
    testsupport::TestPlatform platform;
    struct UidCase {
        QJsonObject source;
        QString userUid;
    };
    // Uid and UserUid are two names for one value. When the source has both, Uid wins: "a" and "b"
    // give "b".
    for (const UidCase &c : {UidCase{{{"UserUid", "a"}, {"Uid", "b"}}, "b"}, UidCase{{{"Uid", "b"}}, "b"},
                             UidCase{{{"UserUid", "a"}}, "a"}}) {
        const QuarnSocialUser u(c.source);
        EXPECT_EQ(u.UserUid(), c.userUid);
        EXPECT_EQ(u.Uid(), u.UserUid());
    }

    struct StatusCase {
        QJsonValue status;
        qint32 expected;
    };
    // Fractions are cut towards zero, so -2.9 gives -2. Numeric text is parsed and anything
    // unreadable gives 0. Large numbers wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1.
    for (const StatusCase &c : {StatusCase{QJsonValue::Undefined, 0}, StatusCase{2.9, 2}, StatusCase{-2.9, -2},
                                StatusCase{"7", 7}, StatusCase{"x", 0}, StatusCase{QJsonValue::Null, 0},
                                StatusCase{4294967297.0, 1}}) {
        QJsonObject src{{"Uid", "u"}};
        // An undefined status leaves the key out, so that case tests a source without a status.
        if (!c.status.isUndefined())
            src["Status"] = c.status;
        EXPECT_EQ(QuarnSocialUser(src).Status(), c.expected) << JSON2::stringify(c.status, true).toStdString();
    }
    EXPECT_EQ(QuarnSocialUser().Status(), -1);
    // An empty object counts as no source at all and keeps the default -1, whereas an object with
    // just a Uid gives 0 for the absent status.
    EXPECT_EQ(QuarnSocialUser(QJsonObject{}).Status(), -1);

    // Absent texts read null and are written back as null; other types are converted.
    const QuarnSocialUser u(QJsonObject{{"Uid", "u"}, {"NickName", 5}, {"Age", 33}, {"DeviceSaveUtcTime", "123"}});
    EXPECT_TRUE(u.Email().isNull());
    EXPECT_EQ(u.toJsonObject()["Email"], QJsonValue::Null);
    EXPECT_EQ(u.NickName(), "5");
    EXPECT_EQ(u.Age(), 33);
    EXPECT_EQ(u.DeviceSaveUtcTime(), 123);
    // An absent time reads as NaN. JSON has no such number, so the written text has null in its
    // place.
    EXPECT_TRUE(std::isnan(QuarnUserChannelInfo(QJsonObject{{"UserUid", "u"}}).DeviceSaveUtcTime()));
    EXPECT_TRUE(JSON2::stringify(QuarnUserChannelInfo(QJsonObject{{"UserUid", "u"}}).toJsonObject())
                    .contains("\"DeviceSaveUtcTime\": null"));
}

TEST(QuarnRecords, ARecordReadsAnotherAsItReadsNow)
{
    testsupport::TestPlatform platform;
    QuarnSocialUser user(QJsonObject{{"Uid", "u9"}, {"NickName", "nick"}, {"Email", "e@x.it"}, {"Status", 3},
                                     {"DeviceUid", "stored"}, {"DeviceSaveUtcTime", 5}});
    // The source is not in me mode yet, so its stored device value is what gets copied.
    const QuarnUserRemoteInfo info(user, false);
    EXPECT_EQ(info.UserUid(), "u9");
    EXPECT_EQ(info.NickName(), "nick");
    EXPECT_EQ(info.DeviceUid(), "stored");

    user.setMe(true);
    const QuarnUserChannelInfo channel(user, false); // copies the live facts, then stores them
    EXPECT_EQ(channel.DeviceUid(), Globals::deviceUid());
    EXPECT_EQ(channel.DeviceChanneUid(), Int21h::MD5(Globals::deviceUid() + "|u9"));
    // The source stored 5, but in me mode it gave the current clock time, which the copy now holds
    // as a fixed value.
    EXPECT_GT(channel.DeviceSaveUtcTime(), 5);

    const QuarnSocialUser copy(user, false);
    EXPECT_EQ(copy.Email(), "e@x.it");
    EXPECT_EQ(copy.Status(), 3);
}
