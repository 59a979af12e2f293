#include "Globals.h"
#include "Int21h.h"
#include "JSON2.h"
#include "actions/EventActionResponse.h"
#include "actions/qs/ActionQSGetConfig.h"
#include "actions/qs/ActionQSPushRegister.h"
#include "actions/qs/ActionQSUserRemoteInfoUpdate.h"
#include "social/QuarnServices.h"
#include "social/data/QuarnSocialUser.h"
#include "support/DevServiceProcess.h"
#include "support/LoopHelpers.h"
#include "support/StandInService.h"
#include "support/TestPlatform.h"

#include <QDateTime>
#include <QSet>

#include <gtest/gtest.h>

namespace {
struct Service : testsupport::StandInService {
    using StandInService::StandInService;

    // Runs the action to its done event; gives the request the stand-in saw last.
    QJsonObject run(ActionAbstractQS &action)
    {
        // Must outlive the listener that counts into it, hence its place before the owner.
        int done = 0;
        QObject owner;
        action.addEventListener(EventActionResponse::EVENT_ACTION_DONE, &owner, [&](platform::Event &) { ++done; });
        action.exec(ActionAbstract::DLG_NO);
        EXPECT_TRUE(testsupport::waitUntil([&] { return done == 1; }));
        // Gives an empty object when nothing was recorded, so the caller's comparisons fail
        // instead of reading past the end of the list.
        return process.requests().isEmpty() ? QJsonObject() : process.requests().last();
    }
};

// Compares member names without regard to order. A value that is no object gives an empty set.
QSet<QString> keys(const QJsonValue &o)
{
    const QStringList k = o.toObject().keys();
    return {k.begin(), k.end()};
}

// The content type goes with the form body, so a GET must not carry one. The sessionless header is
// expected either way.
void expectServiceHeaders(const QJsonObject &request, bool post)
{
    const QJsonObject headers = request["headers"].toObject();
    EXPECT_EQ(headers["sessionless"], "true");
    if (post)
        EXPECT_EQ(headers["Content-Type"], "application/x-www-form-urlencoded;charset=utf-8");
    else
        EXPECT_FALSE(headers.contains("Content-Type"));
}
} // namespace

TEST(ServiceActions, ConfigurationFetchIsAGetWithoutActionOrBody)
{
    Service service;
    ActionQSGetConfig action;
    EXPECT_EQ(action.ActionWebUrl(), service.process.baseUrl() + "xml/config.aspx");
    EXPECT_EQ(action.ActionType(), "org.quarn.actions.qs.ActionQSGetConfig");
    const QJsonObject request = service.run(action);
    EXPECT_EQ(request["method"], "GET");
    EXPECT_EQ(request["path"], "xml/config.aspx");
    // A GET has no body, so the sessionless mark travels in the query. The POST requests below
    // carry it as a form field instead.
    EXPECT_EQ(request["query"], (QJsonObject{{"sessionless", "true"}}));
    EXPECT_EQ(request["body"], QJsonValue::Null);
    expectServiceHeaders(request, false);
    EXPECT_TRUE(action.completed());
    EXPECT_EQ(action.responseData().toObject()["Success"], true);

    // An address given to the constructor replaces the default one built from the service's base
    // address.
    EXPECT_EQ(ActionQSGetConfig(nullptr, "http://elsewhere/c.json").ActionWebUrl(), "http://elsewhere/c.json");
}

TEST(ServiceActions, PushRegistrationSendsTheSevenDeviceVariables)
{
    Service service;
    QuarnUserChannelInfo device;
    // Taken before construction because the action stores its time then, not when it is sent.
    const double before = double(QDateTime::currentMSecsSinceEpoch());
    ActionQSPushRegister action(nullptr, &device);
    EXPECT_TRUE(device.me()); // the caller's record is set to me mode
    EXPECT_EQ(action.ActionMaxTentativi(), 1);
    const QJsonObject request = service.run(action);

    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["path"], "rest/");
    EXPECT_EQ(request["query"], (QJsonObject{{"action", "push.register"}}));
    expectServiceHeaders(request, true);
    const QJsonObject body = request["body"].toObject();
    // Eight names: the seven device variables and the sessionless mark.
    EXPECT_EQ(keys(body), (QSet<QString>{"sessionless", "UserUid", "DeviceType", "DeviceUid", "DevicePushToken",
                                         "DeviceChanneUid", "DeviceSaveUtcTime", "Locale"}));
    EXPECT_EQ(body["sessionless"], "true");
    // The record belongs to no user yet, so the user id and the channel made from it are sent as
    // empty text and not left out.
    EXPECT_EQ(body["UserUid"], "");
    EXPECT_EQ(body["DeviceChanneUid"], "");
    EXPECT_EQ(body["DevicePushToken"], "");
    EXPECT_EQ(body["DeviceType"], "DSK");
    EXPECT_EQ(body["DeviceUid"], Globals::deviceUid());
    EXPECT_EQ(body["Locale"], "it_IT");
    bool isInteger = false;
    // A number written in exponent form, such as 1.7e+12, would fail this parse, so the time must
    // be sent with all its digits.
    const qint64 time = body["DeviceSaveUtcTime"].toString().toLongLong(&isInteger);
    EXPECT_TRUE(isInteger) << body["DeviceSaveUtcTime"].toString().toStdString();
    EXPECT_GE(double(time), before);
    EXPECT_TRUE(action.completed()) << JSON2::stringify(action.responseData()).toStdString();

    // Rebuilt from its JSON form it sends the values stored at construction.
    testsupport::spinFor(5);
    ActionQSPushRegister rebuilt;
    rebuilt.fromJson(action.toJson());
    const QJsonObject again = service.run(rebuilt)["body"].toObject();
    EXPECT_EQ(again["DeviceSaveUtcTime"], body["DeviceSaveUtcTime"]);
}

TEST(ServiceActions, PushRegistrationGetsOneAttempt)
{
    // Five failures leave room for retries to show up, if there were any.
    Service service({"--fail", "5"});
    QuarnUserChannelInfo device;
    ActionQSPushRegister action(nullptr, &device);
    service.run(action);
    testsupport::waitUntil([&] { return !service.process.requests().isEmpty(); });
    // Three times the minimum retry delay of 50 ms. Checking the count at once could miss a second
    // request that was still to come.
    testsupport::spinFor(150);
    EXPECT_EQ(service.process.requests().size(), 1);
    EXPECT_EQ(action.responseStatus(), 0);
}

TEST(ServiceActions, UserInfoUpdateSendsProfileAndThisDevicesChannel)
{
    Service service;
    // Two members are traps: "stale" must give way to this device's own id, and the address must
    // not be sent at all.
    QuarnSocialUser user(QJsonObject{{"Uid", "u1"}, {"NickName", "nick"}, {"FirstName", "Àda"}, {"Sex", "F"},
                                     {"DeviceUid", "stale"}, {"Email", "not sent"}});
    ActionQSUserRemoteInfoUpdate action(nullptr, &user);
    EXPECT_TRUE(user.me());
    EXPECT_EQ(action.ActionMaxTentativi(), 3);
    const QJsonObject request = service.run(action);
    EXPECT_EQ(request["query"], (QJsonObject{{"action", "user.remote.info.update"}}));
    expectServiceHeaders(request, true);
    const QJsonObject body = request["body"].toObject();
    // Profile members missing from the record are still sent, as the empty DisplayName below
    // shows.
    EXPECT_EQ(keys(body), (QSet<QString>{"sessionless", "updateUserStatus", "updateData", "DeviceData", "Uid", "Locale",
                                         "NickName", "DisplayName", "FirstName", "LastName", "AddressState", "Sex",
                                         "Avatar"}));
    EXPECT_EQ(body["updateUserStatus"], "-1");
    EXPECT_EQ(body["updateData"], "true");
    EXPECT_EQ(body["Uid"], "u1");
    EXPECT_EQ(body["Locale"], "it_IT");
    EXPECT_EQ(body["NickName"], "nick");
    EXPECT_EQ(body["FirstName"], "Àda");
    EXPECT_EQ(body["DisplayName"], "");
    // The device record is JSON text inside one form field, so it has to be parsed a second time.
    const QString deviceText = body["DeviceData"].toString();
    EXPECT_TRUE(deviceText.contains("\n    \"")) << "indented JSON text";
    const QJsonObject device = JSON2::parse(deviceText).toObject();
    EXPECT_EQ(keys(device).size(), 8);
    EXPECT_EQ(device["me"], true);
    EXPECT_EQ(device["UserUid"], "u1");
    EXPECT_EQ(device["DeviceUid"], Globals::deviceUid());
    // The channel depends on both device and user: the MD5 of the device id, a bar and "u1".
    // Another user on the same device gets another channel.
    EXPECT_EQ(device["DeviceChanneUid"], Int21h::MD5(Globals::deviceUid() + "|u1"));
    EXPECT_TRUE(action.completed()) << JSON2::stringify(action.responseData()).toStdString();

    // Without a user record the profile and device fields are left out altogether, not sent empty.
    ActionQSUserRemoteInfoUpdate bare;
    EXPECT_EQ(keys(service.run(bare)["body"]), (QSet<QString>{"sessionless", "updateUserStatus", "updateData"}));
}
