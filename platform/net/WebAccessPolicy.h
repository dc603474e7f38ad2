#pragma once
#include "net/LocalInterfaces.h"

#include <QByteArray>
#include <QHostAddress>
#include <QStringList>

namespace net {

// Who may talk to the server: peers on loopback or on a subnet of this machine's own
// interfaces, with a Host that names this machine (so a rebound DNS name is refused),
// and for POSTs an Origin, when one is sent, that is this very server.
class WebAccessPolicy {
  public:
    // From the interfaces and host name as they are now.
    static WebAccessPolicy forThisMachine();
    // Without `loopbackAllowed` only the interfaces' subnets count (tests of refusals).
    WebAccessPolicy(QList<LocalInterface> interfaces, QStringList hostNames, bool loopbackAllowed = true);

    bool allowsPeer(const QHostAddress& peer) const;
    bool allowsHost(const QByteArray& hostHeader) const;
    static bool allowsOrigin(const QByteArray& origin, const QByteArray& hostHeader);

    // "name:port", "[v6]:port" -> lower-case name or address without brackets; empty when malformed.
    static QString hostWithoutPort(const QByteArray& hostHeader);

  private:
    QList<LocalInterface> m_interfaces;
    QStringList m_hostNames; // lower-case
    bool m_loopbackAllowed = true;
};

} // namespace net
