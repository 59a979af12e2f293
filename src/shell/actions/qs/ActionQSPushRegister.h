#pragma once

#include "Int21h.h"
#include "actions/ActionAbstractQS.h"
#include "actions/IActionSeralizable.h"

class QuarnUserChannelInfo;

// Registers this device and its push token: "push.register", scrambling
// requested, one attempt. The seven device variables are read from `data`
// (set to me mode) at construction.
class ActionQSPushRegister : public ActionAbstractQS, public IActionSeralizable {
    Q_OBJECT
public:
    static inline const QString TYPE = Int21h::getClassName(staticMetaObject);

    // `dummy` is ignored. Without `data` the arguments are empty (the form in
    // which the queue rebuilds the action before fromJson).
    explicit ActionQSPushRegister(const QuarnSession *dummy = nullptr, QuarnUserChannelInfo *data = nullptr,
                                  QObject *parent = nullptr);

    QString toJson() const override { return ActionAbstract::toJson(); }
    void fromJson(const QString &jsonString) override { ActionAbstract::fromJson(jsonString); }
};
