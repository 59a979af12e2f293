/*
 * Answers each cross-domain request with a log line and changes no state; the policy file's
 * address goes through Log::address() first, while domains are written as they were given.
 */
#include "platform/net/DesktopCrossDomainPolicy.h"

#include "platform/Log.h"

namespace platform {

void DesktopCrossDomainPolicy::loadPolicyFile(const QString &url)
{
    Log::line(QStringLiteral("cross-domain policy file not needed on the desktop: ") + Log::address(url));
}

void DesktopCrossDomainPolicy::allowDomain(const QString &domain)
{
    Log::line(QStringLiteral("cross-domain access needs no allowing on the desktop: ") + domain);
}

void DesktopCrossDomainPolicy::allowInsecureDomain(const QString &domain)
{
    Log::line(QStringLiteral("insecure cross-domain access needs no allowing on the desktop: ") + domain);
}

} // namespace platform
