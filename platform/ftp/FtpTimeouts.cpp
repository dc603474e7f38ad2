/*
 * Holds one process-wide FtpTimeouts, starting at the struct's defaults, which current() copies
 * out and setCurrent() overwrites.
 */
#include "ftp/FtpTimeouts.h"

namespace ftp {

namespace {
FtpTimeouts& storage() {
    static FtpTimeouts timeouts;
    return timeouts;
}
} // namespace

FtpTimeouts FtpTimeouts::current() {
    return storage();
}

void FtpTimeouts::setCurrent(const FtpTimeouts& timeouts) {
    storage() = timeouts;
}

} // namespace ftp
