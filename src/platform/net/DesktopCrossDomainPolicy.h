#pragma once

#include "platform/net/CrossDomainPolicy.h"

namespace platform {

// Cross-domain settings on the desktop: there is no sandbox to configure,
// so every call is a no-op that writes one log line naming its argument.
class DesktopCrossDomainPolicy : public CrossDomainPolicy {
public:
    void loadPolicyFile(const QString &url) override;
    void allowDomain(const QString &domain) override;
    void allowInsecureDomain(const QString &domain) override;
};

} // namespace platform
