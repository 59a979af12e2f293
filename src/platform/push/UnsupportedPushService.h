#pragma once

#include "platform/push/PushService.h"

namespace platform {

// Push on a device without a push component: nothing is supported and no
// event ever comes.
class UnsupportedPushService : public PushService {
    Q_OBJECT
public:
    using PushService::PushService;

    bool isSupported() const override { return false; }
    bool isServiceSupported(const QString &) const override { return false; }
    void setup(const QString &, const QString &) override {}
    QString authorisationStatus() const override { return QString::fromLatin1(DENIED); }
    void requestAuthorisation() override {}
    void registerForPush() override {}
};

} // namespace platform
