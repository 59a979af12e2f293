#pragma once

namespace platform {

// Whether the network can be reached, tested at the moment of asking. The
// system's network information backend answers when it loads; without one,
// an interface other than loopback that is up and running counts.
class NetworkReachability {
public:
    explicit NetworkReachability(bool forcedOffline = false);

    bool isReachable() const;

    // Makes every answer false (tests, --offline).
    void setForcedOffline(bool offline) { m_forcedOffline = offline; }
    bool isForcedOffline() const { return m_forcedOffline; }

private:
    bool m_forcedOffline;
};

} // namespace platform
