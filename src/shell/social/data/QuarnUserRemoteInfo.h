#pragma once

#include "social/data/QuarnUserChannelInfo.h"

// The profile fields that the user-information update sends, on top of the
// device channel.
class QuarnUserRemoteInfo : public QuarnUserChannelInfo {
    Q_GADGET
    QUARN_TEXT_PROPERTY(NickName)
    QUARN_TEXT_PROPERTY(DisplayName)
    QUARN_TEXT_PROPERTY(FirstName)
    QUARN_TEXT_PROPERTY(LastName)
    QUARN_TEXT_PROPERTY(AddressState)
    QUARN_TEXT_PROPERTY(Sex)
    QUARN_TEXT_PROPERTY(Avatar)
public:
    // The channel's reading, then the seven texts (absent members give null).
    explicit QuarnUserRemoteInfo(const QJsonValue &obj = QJsonValue::Null, bool me = false);
    QuarnUserRemoteInfo(const QuarnRecord &obj, bool me);

protected:
    const QMetaObject &recordMetaObject() const override { return staticMetaObject; }
};
