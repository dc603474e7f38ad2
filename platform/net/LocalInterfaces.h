#pragma once
#include <QHostAddress>
#include <QList>
#include <QString>

namespace net {

// A network interface as far as the server cares.
struct LocalInterface {
    QString name;
    bool up = false;
    bool loopback = false;
    bool wireless = false;
    QList<QPair<QHostAddress, int>> addresses; // address and prefix length, IPv4 and IPv6
};

class LocalInterfaces {
  public:
    static QList<LocalInterface> current();
    // The address a browser on the local network uses: the first interface that is up with
    // an IPv4 address and is not a loopback, wireless ones first, then wired; bridges and
    // virtual links of containers and machines are skipped. Empty when there is none.
    static QString preferredIPv4(const QList<LocalInterface>& interfaces);
    static bool isVirtualName(const QString& name);
};

} // namespace net
