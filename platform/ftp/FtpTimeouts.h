#pragma once
#include <chrono>

namespace ftp {

// How long a stream waits for a connection (greeting and log-in included) and
// for a server that stops answering or sending. Tests shorten them.
struct FtpTimeouts {
    std::chrono::milliseconds connect{25000};
    std::chrono::milliseconds stall{25000};

    static FtpTimeouts current();
    static void setCurrent(const FtpTimeouts& timeouts);
};

} // namespace ftp
