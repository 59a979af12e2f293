#pragma once

#include "Int21h.h"
#include "actions/ActionAbstractQS.h"
#include "actions/IActionSeralizable.h"

class QuarnUserRemoteInfo;

// Sends the signed-in user's profile with this device's channel data:
// "user.remote.info.update", scrambling requested, three attempts.
class ActionQSUserRemoteInfoUpdate : public ActionAbstractQS, public IActionSeralizable {
    Q_OBJECT
public:
    static inline const QString TYPE = Int21h::getClassName(staticMetaObject);

    // `dummy` is ignored. Arguments: "updateUserStatus" and "updateData"
    // true; with `info` (set to me mode) also "DeviceData" (the JSON text of
    // this device's channel record for the user), "Uid", "Locale" and the
    // seven profile texts.
    explicit ActionQSUserRemoteInfoUpdate(const QuarnSession *dummy = nullptr, QuarnUserRemoteInfo *info = nullptr,
                                          qint32 updateUserStatus = -1, QObject *parent = nullptr);

    QString toJson() const override { return ActionAbstract::toJson(); }
    void fromJson(const QString &jsonString) override { ActionAbstract::fromJson(jsonString); }
};
