/*
 * Reads the shared network monitor once, caches the verdict and returns it.
 */
#include "shell/CheckConnection.h"

#include "foundation/NetworkStatusMonitor.h"

bool CheckConnection::checkIntenetRechable() {
    const auto& monitor = fnd::NetworkStatusMonitor::shared();
    const auto status = monitor.currentStatus();
    // A reachable status that still needs a connection set up counts as offline.
    isInternetAvailable = (status == fnd::NetworkStatusMonitor::ReachableViaWiFi ||
                           status == fnd::NetworkStatusMonitor::ReachableViaWWAN) &&
                          !monitor.connectionRequired();
    return isInternetAvailable;
}
