/*
 * Builds the one desktop backend on first use and returns it thereafter.
 */
#include "platform/net/CrossDomainPolicy.h"

#include "platform/net/DesktopCrossDomainPolicy.h"

namespace platform {

CrossDomainPolicy &CrossDomainPolicy::that()
{
    static DesktopCrossDomainPolicy desktop;
    return desktop;
}

} // namespace platform
