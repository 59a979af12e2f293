#include "actions/qs/ActionQSPushRegister.h"

#include "social/data/QuarnUserChannelInfo.h"

#include <QJsonObject>

namespace {
QJsonValue text(const QString &s)
{
    return s.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}
} // namespace

ActionQSPushRegister::ActionQSPushRegister(const QuarnSession *, QuarnUserChannelInfo *data, QObject *parent)
    : ActionAbstractQS(nullptr, parent)
{
    setActionName(QStringLiteral("push.register"));
    setActionFlags(WEBCALL_CRYPTED);
    setActionMaxTentativi(1);
    setActionType(TYPE);
    if (!data) {
        setActionArgs(QJsonObject());
        return;
    }
    data->setMe(true);
    setActionArgs(QJsonObject{
        {QStringLiteral("UserUid"), text(data->UserUid())},
        {QStringLiteral("DeviceType"), text(data->DeviceType())},
        {QStringLiteral("DeviceUid"), text(data->DeviceUid())},
        {QStringLiteral("DevicePushToken"), text(data->DevicePushToken())},
        {QStringLiteral("DeviceChanneUid"), text(data->DeviceChanneUid())},
        {QStringLiteral("DeviceSaveUtcTime"), data->DeviceSaveUtcTime()},
        {QStringLiteral("Locale"), text(data->Locale())},
    });
}
