#include "platform/host/Host.h"

namespace platform {

namespace {
Host *g_current = nullptr;
}

Host::Host()
{
    g_current = this;
}

Host::~Host()
{
    if (g_current == this)
        g_current = nullptr;
}

Host *Host::current()
{
    return g_current;
}

} // namespace platform
