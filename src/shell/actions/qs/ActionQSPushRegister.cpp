/*
 * Copies the device record into the arguments at construction, so every later send uses that
 * snapshot and not the record. The session argument is ignored and the base class gets none.
 */
#include "actions/qs/ActionQSPushRegister.h"

#include "Int21h.h"
#include "social/data/QuarnUserChannelInfo.h"

#include <QJsonObject>

ActionQSPushRegister::ActionQSPushRegister(const QuarnSession *, QuarnUserChannelInfo *data, QObject *parent)
    : ActionAbstractQS(nullptr, parent)
{
    setActionName(QStringLiteral("push.register"));
    setActionFlags(WEBCALL_CRYPTED);
    setActionMaxTentativi(1);
    setActionType(TYPE);
    // fromJson() can fill the empty arguments later.
    if (!data) {
        setActionArgs(QJsonObject());
        return;
    }
    // Changes the caller's own record, before its values are read, and leaves it in me mode.
    data->setMe(true);
    setActionArgs(QJsonObject{
        {QStringLiteral("UserUid"), Int21h::textValue(data->UserUid())},
        {QStringLiteral("DeviceType"), Int21h::textValue(data->DeviceType())},
        {QStringLiteral("DeviceUid"), Int21h::textValue(data->DeviceUid())},
        {QStringLiteral("DevicePushToken"), Int21h::textValue(data->DevicePushToken())},
        {QStringLiteral("DeviceChanneUid"), Int21h::textValue(data->DeviceChanneUid())},
        {QStringLiteral("DeviceSaveUtcTime"), data->DeviceSaveUtcTime()},
        {QStringLiteral("Locale"), Int21h::textValue(data->Locale())},
    });
}
