/*
 * Answers from the forced setting first, then from Qt's network information backend, and last from
 * the list of interfaces. The last step is reached when there is no backend or when the backend
 * does not know.
 */
#include "platform/device/NetworkReachability.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace platform {

namespace {
// Loads the system backend once per process; null when there is none.
QNetworkInformation *information()
{
    // The static keeps a failed load too, so loading is not tried again.
    static const bool loaded = QNetworkInformation::loadDefaultBackend();
    return loaded ? QNetworkInformation::instance() : nullptr;
}

bool anInterfaceIsUp()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const auto flags = i.flags();
        // Loopback is left out because it is normally up even without a network.
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
            && !flags.testFlag(QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}
} // namespace

NetworkReachability::NetworkReachability(bool forcedOffline) : m_forcedOffline(forcedOffline)
{
    // Called for its side effect: the backend is loaded now instead of at the first question.
    information();
}

bool NetworkReachability::isReachable() const
{
    if (m_forcedOffline)
        return false;
    if (auto *info = information()) {
        switch (info->reachability()) {
        case QNetworkInformation::Reachability::Disconnected:
            return false;
        case QNetworkInformation::Reachability::Local:
        // A local network without internet access also counts as reachable.
        case QNetworkInformation::Reachability::Site:
        case QNetworkInformation::Reachability::Online:
            return true;
        case QNetworkInformation::Reachability::Unknown:
            break;
        }
    }
    return anInterfaceIsUp();
}

} // namespace platform
