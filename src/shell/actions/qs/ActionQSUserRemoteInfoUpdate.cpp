/*
 * Builds the whole profile update at construction, as a snapshot of the given user record that the
 * inherited attempt loop sends. The session argument is ignored, so no session reaches the base
 * class.
 */
#include "actions/qs/ActionQSUserRemoteInfoUpdate.h"

#include "Int21h.h"
#include "social/data/QuarnUserRemoteInfo.h"

#include <QJsonObject>

ActionQSUserRemoteInfoUpdate::ActionQSUserRemoteInfoUpdate(const QuarnSession *, QuarnUserRemoteInfo *info,
                                                           qint32 updateUserStatus, QObject *parent)
    : ActionAbstractQS(nullptr, parent)
{
    setActionName(QStringLiteral("user.remote.info.update"));
    setActionFlags(WEBCALL_CRYPTED);
    setActionMaxTentativi(3);
    setActionType(TYPE);
    // These two members are present even without `info`; the status defaults to -1.
    QJsonObject args{{QStringLiteral("updateUserStatus"), updateUserStatus}, {QStringLiteral("updateData"), true}};
    if (info) {
        // Set on the caller's object before the channel record is built from it, and not undone
        // afterwards.
        info->setMe(true);
        // The channel record is a temporary; only its JSON text is kept, nested as a string.
        args.insert(QStringLiteral("DeviceData"), QuarnUserChannelInfo(*info, true).toJson());
        args.insert(QStringLiteral("Uid"), Int21h::textValue(info->UserUid()));
        args.insert(QStringLiteral("Locale"), Int21h::textValue(info->Locale()));
        args.insert(QStringLiteral("NickName"), Int21h::textValue(info->NickName()));
        args.insert(QStringLiteral("DisplayName"), Int21h::textValue(info->DisplayName()));
        args.insert(QStringLiteral("FirstName"), Int21h::textValue(info->FirstName()));
        args.insert(QStringLiteral("LastName"), Int21h::textValue(info->LastName()));
        args.insert(QStringLiteral("AddressState"), Int21h::textValue(info->AddressState()));
        args.insert(QStringLiteral("Sex"), Int21h::textValue(info->Sex()));
        args.insert(QStringLiteral("Avatar"), Int21h::textValue(info->Avatar()));
    }
    setActionArgs(args);
}
