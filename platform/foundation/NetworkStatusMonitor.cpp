/*
 * Answers whether the local network is reachable. A test override decides first, then the platform
 * reachability backend, then a scan of the network interfaces. The override also sets
 * connectionRequired, and setting or clearing it emits statusChanged.
 */
#include "foundation/NetworkStatusMonitor.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace fnd {
namespace {
// Fallback when no reachability backend answers: any running, non-loopback
// interface with an address counts as the local network.
bool anyInterfaceUp() {
    // Example: a machine whose only interface is loopback, or whose interface is up but not
    // running, gets false.
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto f = iface.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) ||
            (f & QNetworkInterface::IsLoopBack))
            continue;
        if (!iface.addressEntries().isEmpty())
            return true;
    }
    return false;
}
} // namespace

NetworkStatusMonitor& NetworkStatusMonitor::shared() {
    static NetworkStatusMonitor* m = new NetworkStatusMonitor; // lives for the process
    return *m;
}

NetworkStatusMonitor::Status NetworkStatusMonitor::currentStatus() const {
    if (m_override)
        return *m_override;
    // The default backend is loaded on first use. When none loads, when it can't report
    // reachability, or when it reports Unknown, the interface scan decides.
    if (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend()) {
        auto* info = QNetworkInformation::instance();
        if (info && info->supports(QNetworkInformation::Feature::Reachability)) {
            const auto r = info->reachability();
            if (r == QNetworkInformation::Reachability::Disconnected)
                return NotReachable;
            // Site, Local and Online all count as WiFi, so ReachableViaWWAN comes only from an
            // override.
            if (r == QNetworkInformation::Reachability::Site ||
                r == QNetworkInformation::Reachability::Local ||
                r == QNetworkInformation::Reachability::Online)
                return ReachableViaWiFi;
        }
    }
    return anyInterfaceUp() ? ReachableViaWiFi : NotReachable;
}

bool NetworkStatusMonitor::connectionRequired() const {
    return m_override ? m_overrideConnectionRequired : false;
}

void NetworkStatusMonitor::setOverride(Status status, bool connectionRequired) {
    m_override = status;
    m_overrideConnectionRequired = connectionRequired;
    emit statusChanged();
}

void NetworkStatusMonitor::clearOverride() {
    m_override.reset();
    m_overrideConnectionRequired = false;
    emit statusChanged();
}

} // namespace fnd
