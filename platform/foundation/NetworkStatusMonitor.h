/*
 * Declares the shared reachability monitor: one process-wide instance, a reading that a test
 * override can fix, and a signal sent when the override changes.
 */
#pragma once
#include <QObject>
#include <optional>

namespace fnd {

// Reachability of the local network. Tests set the answer.
class NetworkStatusMonitor : public QObject {
    Q_OBJECT
  public:
    enum Status { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

    static NetworkStatusMonitor& shared();

    Status currentStatus() const;
    bool connectionRequired() const;

    void setOverride(Status status, bool connectionRequired = false);
    void clearOverride();

  signals:
    void statusChanged();

  private:
    // Private, so shared() is the only way to get a monitor.
    NetworkStatusMonitor() = default;
    std::optional<Status> m_override;
    bool m_overrideConnectionRequired = false;
};

} // namespace fnd
