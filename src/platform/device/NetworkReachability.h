#pragma once

namespace platform {

// Whether the network can be reached, tested at the moment of asking. The
// system's network information backend answers when it loads; without one,
// an interface other than loopback that is up and running counts.
class NetworkReachability {
public:
    explicit NetworkReachability(bool forcedOffline = false);

    // False whenever `forcedOffline` was given (tests, --offline).
    bool isReachable() const;

private:
    bool m_forcedOffline;
};

} // namespace platform
