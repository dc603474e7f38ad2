#pragma once
#include <chrono>

namespace ftp {

// How long a stream waits for a connection (greeting and log-in included), and how long
// a transfer may go slower than a floor rate (FtpStream's kStalledBelowBytesPerSecond, so a
// server that stops or merely dribbles) or a reply may take before it ends as timed out.
// Listings have an overall deadline besides (FtpListingReader::kListingDeadline). Tests
// shorten these.
struct FtpTimeouts {
    std::chrono::milliseconds connect{25000};
    std::chrono::milliseconds stall{25000};

    static FtpTimeouts current();
    static void setCurrent(const FtpTimeouts& timeouts);
};

} // namespace ftp
