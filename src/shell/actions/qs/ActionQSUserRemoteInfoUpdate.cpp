#include "actions/qs/ActionQSUserRemoteInfoUpdate.h"

#include "social/data/QuarnUserRemoteInfo.h"

#include <QJsonObject>

namespace {
QJsonValue text(const QString &s)
{
    return s.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}
} // namespace

ActionQSUserRemoteInfoUpdate::ActionQSUserRemoteInfoUpdate(const QuarnSession *, QuarnUserRemoteInfo *info,
                                                           qint32 updateUserStatus, QObject *parent)
    : ActionAbstractQS(nullptr, parent)
{
    setActionName(QStringLiteral("user.remote.info.update"));
    setActionFlags(WEBCALL_CRYPTED);
    setActionMaxTentativi(3);
    setActionType(TYPE);
    QJsonObject args{{QStringLiteral("updateUserStatus"), updateUserStatus}, {QStringLiteral("updateData"), true}};
    if (info) {
        info->setMe(true);
        args.insert(QStringLiteral("DeviceData"), QuarnUserChannelInfo(*info, true).toJson());
        args.insert(QStringLiteral("Uid"), text(info->UserUid()));
        args.insert(QStringLiteral("Locale"), text(info->Locale()));
        args.insert(QStringLiteral("NickName"), text(info->NickName()));
        args.insert(QStringLiteral("DisplayName"), text(info->DisplayName()));
        args.insert(QStringLiteral("FirstName"), text(info->FirstName()));
        args.insert(QStringLiteral("LastName"), text(info->LastName()));
        args.insert(QStringLiteral("AddressState"), text(info->AddressState()));
        args.insert(QStringLiteral("Sex"), text(info->Sex()));
        args.insert(QStringLiteral("Avatar"), text(info->Avatar()));
    }
    setActionArgs(args);
}
