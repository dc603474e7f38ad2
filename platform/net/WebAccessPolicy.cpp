/*
 * Decides whether a request may reach the server using three checks. allowsPeer tests the
 * connecting address against loopback and the subnets of interfaces that are up. allowsHost
 * requires the Host header to name a stored lower-case host name or an address of this machine.
 * allowsOrigin compares a sent Origin with that Host. Addresses on both sides pass through plain,
 * so IPv4-mapped and scoped forms compare as their bare address. forThisMachine builds the policy
 * from the live host name and interfaces.
 */
#include "net/WebAccessPolicy.h"

#include <QHostInfo>

namespace net {
namespace {

QHostAddress plain(const QHostAddress& a) {
    bool ok = false;
    const quint32 v4 = a.toIPv4Address(&ok);
    QHostAddress out = ok ? QHostAddress(v4) : a;
    out.setScopeId(QString());
    return out;
}

} // namespace

WebAccessPolicy WebAccessPolicy::forThisMachine() {
    const QString host = QHostInfo::localHostName().toLower();
    QStringList names{QStringLiteral("localhost")};
    // An empty host name adds only localhost, so no bare ".local" entry can appear.
    if (!host.isEmpty())
        names << host << host + QStringLiteral(".local");
    return WebAccessPolicy(LocalInterfaces::current(), names);
}

WebAccessPolicy::WebAccessPolicy(QList<LocalInterface> interfaces, QStringList hostNames,
                                 bool loopbackAllowed)
    : m_interfaces(std::move(interfaces)), m_loopbackAllowed(loopbackAllowed) {
    for (const QString& n : hostNames)
        m_hostNames << n.toLower();
}

bool WebAccessPolicy::allowsPeer(const QHostAddress& peer) const {
    const QHostAddress p = plain(peer);
    if (p.isNull())
        return false;
    // Loopback returns here either way, so a loopback peer is never matched against interface
    // subnets.
    if (p.isLoopback())
        return m_loopbackAllowed;
    for (const LocalInterface& i : m_interfaces) {
        if (!i.up)
            continue;
        for (const auto& a : i.addresses) {
            const QHostAddress own = plain(a.first);
            if (own.protocol() == p.protocol() && a.second > 0 && p.isInSubnet(own, a.second))
                return true;
        }
    }
    return false;
}

// "[fe80::1]:8080" gives "fe80::1", "Box.local.:80" gives "box.local", and an unbracketed "::1"
// gives empty because a second colon makes the port ambiguous.
QString WebAccessPolicy::hostWithoutPort(const QByteArray& hostHeader) {
    QByteArray h = hostHeader.trimmed().toLower();
    if (h.startsWith('[')) {
        const qsizetype close = h.indexOf(']');
        if (close < 0)
            return {};
        const QByteArray rest = h.mid(close + 1);
        // Anything after the bracket other than a port, such as "[::1]x", is refused.
        if (!rest.isEmpty() && !rest.startsWith(':'))
            return {};
        return QString::fromLatin1(h.mid(1, close - 1));
    }
    const qsizetype colon = h.indexOf(':');
    if (colon >= 0) {
        if (h.indexOf(':', colon + 1) >= 0)
            return {};
        h = h.left(colon);
    }
    // Drops the trailing dot of a fully qualified name so "box.local." matches the stored
    // "box.local".
    if (h.endsWith('.'))
        h.chop(1);
    return QString::fromLatin1(h);
}

bool WebAccessPolicy::allowsHost(const QByteArray& hostHeader) const {
    const QString host = hostWithoutPort(hostHeader);
    if (host.isEmpty())
        return false;
    if (m_hostNames.contains(host))
        return true;
    // A literal address passes when it is loopback, even with m_loopbackAllowed false, or equals
    // an address of any listed interface, including one that is down.
    const QHostAddress asAddress(host);
    if (asAddress.isNull())
        return false;
    const QHostAddress a = plain(asAddress);
    if (a.isLoopback())
        return true;
    for (const LocalInterface& i : m_interfaces)
        for (const auto& own : i.addresses)
            if (plain(own.first) == a)
                return true;
    return false;
}

bool WebAccessPolicy::allowsOrigin(const QByteArray& origin, const QByteArray& hostHeader) {
    if (origin.isEmpty())
        return true;
    return origin.trimmed().toLower() == "http://" + hostHeader.trimmed().toLower();
}

} // namespace net
