/*
 * Turns Qt's interface list into LocalInterface records and picks from them the IPv4 address to
 * offer browsers. Wireless links are preferred, and loopback, down and virtual interfaces are
 * skipped.
 */
#include "net/LocalInterfaces.h"

#include <QFileInfo>
#include <QNetworkInterface>

namespace net {
namespace {

bool isWirelessName(const QString& name) {
    // Besides the name prefixes, Linux shows a wireless directory under sysfs for a wireless
    // interface.
    return name.startsWith(QLatin1String("wl")) || name.startsWith(QLatin1String("ath")) ||
           QFileInfo::exists(QStringLiteral("/sys/class/net/%1/wireless").arg(name));
}

QString firstIPv4(const LocalInterface& i) {
    // Addresses are taken in the order Qt lists them; the first IPv4 address that is not loopback
    // wins.
    for (const auto& a : i.addresses)
        if (a.first.protocol() == QAbstractSocket::IPv4Protocol && !a.first.isLoopback())
            return a.first.toString();
    return {};
}

} // namespace

bool LocalInterfaces::isVirtualName(const QString& name) {
    static const char* const prefixes[] = {"docker",  "br-",   "veth",  "virbr",  "vboxnet",
                                           "vmnet",   "lxcbr", "lxdbr", "podman", "cni",
                                           "flannel", "tun",   "tap",   "zt",     "ifb"};
    // Matching is by prefix only, so "docker0" and "veth12ab" count as virtual and "eth0" does
    // not.
    for (const char* p : prefixes)
        if (name.startsWith(QLatin1String(p)))
            return true;
    return false;
}

QList<LocalInterface> LocalInterfaces::current() {
    QList<LocalInterface> out;
    for (const QNetworkInterface& qi : QNetworkInterface::allInterfaces()) {
        LocalInterface i;
        i.name = qi.name();
        const auto flags = qi.flags();
        // An interface counts as up only when it is both up and running; one that is up but not
        // running is skipped.
        i.up = flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning);
        i.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        i.wireless = qi.type() == QNetworkInterface::Wifi || qi.type() == QNetworkInterface::Ieee80211 ||
                     isWirelessName(i.name);
        for (const QNetworkAddressEntry& e : qi.addressEntries())
            i.addresses.append({e.ip(), e.prefixLength()});
        out.append(i);
    }
    return out;
}

QString LocalInterfaces::preferredIPv4(const QList<LocalInterface>& interfaces) {
    // There are two passes. With wlan0 and eth0 both up, the wireless pass returns wlan0's
    // address; eth0 is used only when no wireless interface has one.
    for (const bool wireless : {true, false}) {
        for (const LocalInterface& i : interfaces) {
            if (!i.up || i.loopback || i.wireless != wireless || isVirtualName(i.name))
                continue;
            if (const QString a = firstIPv4(i); !a.isEmpty())
                return a;
        }
    }
    return {};
}

} // namespace net
