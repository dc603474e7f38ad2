#pragma once
#include "ftp/FtpEntry.h"
#include "support/AppHarness.h"
#include "support/PyFtpServer.h"

#include <QStringList>
#include <QTest>

// The whole application with a real FTP server configured as the user's server: its
// host, user name, display name "ftpuser" and password stored, the test passed.
class FtpAppTest : public AppTest {
  protected:
    static constexpr int kWaitMs = 30000;

    // Starts the server (set its quirks first) and stores it as the user's server.
    ::testing::AssertionResult startServer();
    // A text of the localized table.
    static QString key(const char* k);
    // The names of listed entries, in their order.
    static QStringList names(const QList<ftp::FtpEntry>& entries);
    // Until the credential store has answered and `screen`'s listing has ended (a failure
    // when it does not in time).
    template <typename Screen> static bool waitForListing(Screen* screen) {
        const bool ended =
            QTest::qWaitFor([&] { return credentialsAnswered() && !screen->isReceiving(); }, kWaitMs);
        EXPECT_TRUE(ended) << "the listing did not end";
        return ended;
    }
    static bool credentialsAnswered();

    PyFtpServer server;
};
