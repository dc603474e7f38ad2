/*
 * Tests WebAccessPolicy's checks on the peer address, the Host header and the Origin header. It
 * also tests LocalInterfaces' choice of the address to show, and WebFileResponse's Range parsing.
 * iface builds a LocalInterface from plain values. homeNetwork gives one up wireless interface
 * with an IPv4 /24 and a link-local IPv6 /64, a down wired interface, and the host names the
 * machine answers to.
 */
#include "net/LocalInterfaces.h"
#include "net/WebAccessPolicy.h"
#include "net/WebFileResponse.h"

#include <gtest/gtest.h>

using net::LocalInterface;
using net::WebAccessPolicy;

namespace {

LocalInterface iface(const QString& name, bool up, bool wireless, QList<QPair<QHostAddress, int>> addresses,
                     bool loopback = false) {
    LocalInterface i;
    i.name = name;
    i.up = up;
    i.wireless = wireless;
    i.loopback = loopback;
    i.addresses = std::move(addresses);
    return i;
}

WebAccessPolicy homeNetwork() {
    return WebAccessPolicy(
        {iface("wlan0", true, true, {{QHostAddress("192.168.1.20"), 24}, {QHostAddress("fe80::1"), 64}}),
         iface("eth1", false, false, {{QHostAddress("10.9.0.2"), 16}})},
        {"localhost", "shelfbox", "shelfbox.local"});
}

} // namespace

TEST(WebAccessPolicy, PeersOnlyFromLoopbackAndOwnSubnets) {
    const WebAccessPolicy p = homeNetwork();
    const struct {
        const char* peer;
        bool allowed;
    } cases[] = {
        {"127.0.0.1", true},
        {"::1", true},
        {"::ffff:127.0.0.1", true},
        {"192.168.1.77", true},
        {"::ffff:192.168.1.77", true},
        {"fe80::abcd", true},
        {"192.168.2.1", false},
        {"8.8.8.8", false},
        {"10.9.0.5", false /* interface down */},
        {"2001:db8::1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.allowsPeer(QHostAddress(QString::fromLatin1(c.peer))), c.allowed) << c.peer;
}

TEST(WebAccessPolicy, HostMustNameThisMachine) {
    const WebAccessPolicy p = homeNetwork();
    const struct {
        QByteArray host;
        bool allowed;
    } cases[] = {
        {"192.168.1.20:8080", true},
        {"192.168.1.20", true},
        {"127.0.0.1:8080", true},
        {"[::1]:8080", true},
        {"localhost:8080", true},
        {"ShelfBox.local:8080", true},
        {"shelfbox.local.", true},
        {"[fe80::1]:8080", true},
        {"evil.example:8080", false},
        {"192.168.1.21:8080", false},
        {"", false},
        {"[::1", false},
        {"a:b:c", false},
        {"shelfbox.local.evil.example", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.allowsHost(c.host), c.allowed) << c.host.constData();
}

// An empty Origin passes, since no header was sent. A sent one must be http with the same host and
// port as the Host value, the host compared case-insensitively; "null", https and another port are
// refused.
TEST(WebAccessPolicy, OriginMustBeThisServerWhenSent) {
    EXPECT_TRUE(WebAccessPolicy::allowsOrigin("", "192.168.1.20:8080"));
    EXPECT_TRUE(WebAccessPolicy::allowsOrigin("http://192.168.1.20:8080", "192.168.1.20:8080"));
    EXPECT_TRUE(WebAccessPolicy::allowsOrigin("http://ShelfBox.local:8080", "shelfbox.local:8080"));
    EXPECT_FALSE(WebAccessPolicy::allowsOrigin("null", "192.168.1.20:8080"));
    EXPECT_FALSE(WebAccessPolicy::allowsOrigin("http://evil.example", "192.168.1.20:8080"));
    EXPECT_FALSE(WebAccessPolicy::allowsOrigin("https://192.168.1.20:8080", "192.168.1.20:8080"));
    EXPECT_FALSE(WebAccessPolicy::allowsOrigin("http://192.168.1.20:9999", "192.168.1.20:8080"));
}

// preferredIPv4 picks an up wireless interface before a wired one, skips loopback and the bridge
// interfaces shown, and returns an empty string when no IPv4 address is left.
TEST(LocalInterfaces, AddressLineInterfaceIsWirelessFirstThenWired) {
    const auto v4 = [](const char* a) {
        return QList<QPair<QHostAddress, int>>{{QHostAddress(QString::fromLatin1(a)), 24}};
    };
    const struct {
        const char* what;
        QList<LocalInterface> interfaces;
        QString expected;
    } cases[] = {
        {"wireless before wired",
         {iface("eth0", true, false, v4("10.0.0.2")), iface("wlp2s0", true, true, v4("192.168.1.5"))},
         "192.168.1.5"},
        {"wired when wireless is down",
         {iface("wlan0", false, true, v4("192.168.1.5")), iface("enp3s0", true, false, v4("10.0.0.2"))},
         "10.0.0.2"},
        {"bridges and loopback skipped",
         {iface("lo", true, false, v4("127.0.0.1"), true), iface("docker0", true, false, v4("172.17.0.1")),
          iface("virbr0", true, false, v4("192.168.122.1")), iface("eth0", true, false, v4("10.0.0.2"))},
         "10.0.0.2"},
        {"IPv6 only is not reachable", {iface("eth0", true, false, {{QHostAddress("2001:db8::2"), 64}})}, ""},
        {"nothing", {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::LocalInterfaces::preferredIPv4(c.interfaces), c.expected) << c.what;
}

// Parses against a 10-byte file, so the last index is 9. An end past it is clamped ("5-100" gives
// 5 to 9), and a suffix longer than the file gives the whole file. A start at or past the size, or
// "-0", sets unsatisfiable. Reversed, multiple, non-byte and non-numeric ranges give no range
// without setting the flag.
TEST(WebFileResponse, SingleRangesAreParsed) {
    using R = net::WebFileResponse;
    const struct {
        QByteArray header;
        qint64 first, last; // -1: whole file
        bool unsatisfiable;
    } cases[] = {
        {"bytes=0-3", 0, 3, false},       {"bytes=4-", 4, 9, false},    {"bytes=-3", 7, 9, false},
        {"bytes=5-100", 5, 9, false},     {"bytes=-100", 0, 9, false},  {"bytes= 2 - 2 ", 2, 2, false},
        {"bytes=10-", -1, -1, true},      {"bytes=-0", -1, -1, true},   {"bytes=3-1", -1, -1, false},
        {"bytes=0-1,4-5", -1, -1, false}, {"items=0-3", -1, -1, false}, {"bytes=a-b", -1, -1, false},
    };
    for (const auto& c : cases) {
        bool unsatisfiable = false;
        const auto r = R::parseRange(c.header, 10, &unsatisfiable);
        SCOPED_TRACE(c.header.constData());
        EXPECT_EQ(unsatisfiable, c.unsatisfiable);
        if (c.first < 0) {
            EXPECT_FALSE(r.has_value());
        } else {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->first, c.first);
            EXPECT_EQ(r->last, c.last);
        }
    }
}
