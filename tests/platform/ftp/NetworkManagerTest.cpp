/*
 * Checks how NetworkManager turns typed host text into an ftp URL, and how it forms an entry's URL
 * from a folder URL and the entry's raw name bytes. Both tests are table-driven: each case pairs
 * an input with the exact encoded address expected. A null address means the call must give back
 * an empty URL.
 */
#include "ftp/NetworkManager.h"
#include "foundation/FileOps.h"
#include "support/PagewickTest.h"

#include <QFile>

using ftp::NetworkManager;

TEST(NetworkManager, FormsAddressesFromHostText) {
    const struct {
        QString text;
        const char* address; // nullptr: no address
    } cases[] = {
        {" 192.168.10.190 ", "ftp://192.168.10.190"},
        {"192.168.10.190/pub//docs", "ftp://192.168.10.190/pub/docs"},
        {"192.168.10.190/pub/", "ftp://192.168.10.190/pub/"},
        {"127.0.0.1:2121", "ftp://127.0.0.1:2121"},
        {"127.0.0.1:2121/my docs//", "ftp://127.0.0.1:2121/my%20docs/"},
        {QString::fromUtf8("127.0.0.1/résumé.pdf"), "ftp://127.0.0.1/r%C3%A9sum%C3%A9.pdf"},
        {"127.0.0.1/a?b#c 100%", "ftp://127.0.0.1/a%3Fb%23c%20100%25"},
        {"FTP://127.0.0.1/pub", "ftp://127.0.0.1/pub"},
        {"[::1]:2121/pub", "ftp://[::1]:2121/pub"},
        {"ftp.example.org", "ftp://ftp.example.org"},
        {"", nullptr},
        {"   ", nullptr},
        {"http://127.0.0.1/pub", nullptr},
        {"user:pw@127.0.0.1/pub", nullptr},
        {"my host/pub", nullptr},
        {"/pub", nullptr},
        {"127.0.0.1/bad\r\nDELE x", nullptr},
        {QStringLiteral("127.0.0.1/nul") + QChar(0), nullptr},
    };
    for (const auto& c : cases) {
        // The cases all run inside one test, so each failure is labelled with the input text that
        // caused it.
        SCOPED_TRACE(c.text.toStdString());
        const QUrl url = NetworkManager::sharedInstance().smartURLForString(c.text);
        if (!c.address) {
            // Prints the encoded URL that was formed, so an input that should have been refused
            // shows what it became.
            EXPECT_TRUE(url.isEmpty()) << url.toEncoded().toStdString();
            continue;
        }
        // Comparing the encoded bytes checks the exact percent-encoding and the collapsed double
        // slashes, for example a space as %20 and é as %C3%A9.
        EXPECT_EQ(url.toEncoded(), QByteArray(c.address));
    }
}

TEST(NetworkManager, EntryAddressesKeepTheRawNameBytes) {
    const QUrl folder("ftp://127.0.0.1:2121/pub/docs");
    // Only the raw name and the resource type are set; every other field keeps its default.
    const auto entry = [](const QByteArray& raw, int type) {
        ftp::FtpEntry e;
        e.rawName = raw;
        e.kCFFTPResourceType = type;
        return e;
    };
    const struct {
        ftp::FtpEntry entry;
        const char* address;
    } cases[] = {
        {entry("caf\x8e #1.pdf", ftp::FtpEntryTypeFile), "ftp://127.0.0.1:2121/pub/docs/caf%8E%20%231.pdf"},
        {entry("sub", ftp::FtpEntryTypeFolder), "ftp://127.0.0.1:2121/pub/docs/sub/"},
        {entry("latest", ftp::FtpEntryTypeLink), "ftp://127.0.0.1:2121/pub/docs/latest/"},
        {entry("..", ftp::FtpEntryTypeFolder), nullptr},
        {entry("a\r\nDELE b", ftp::FtpEntryTypeFile), nullptr},
    };
    for (const auto& c : cases) {
        const QUrl url = NetworkManager::urlForEntry(folder, c.entry);
        // A null address is compared as an empty byte array, so refused entries such as ".." or a
        // name with CR LF must give an empty URL. The raw byte in the first case must come out as
        // %8E, unchanged.
        EXPECT_EQ(url.toEncoded(), QByteArray(c.address ? c.address : "")) << c.entry.rawName.toStdString();
    }
}
