// FTP directory listings (Unix and DOS styles), read line by line as a listing arrives.
#include "ftp/FtpListParser.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QDateTime now(QDate(2026, 3, 14), QTime(10, 0));
    QByteArrayView rest(reinterpret_cast<const char*>(data), qsizetype(size));
    while (!rest.isEmpty()) {
        const ftp::FtpListParseResult result = ftp::FtpListParser::parse(rest, now);
        if (result.consumed <= 0)
            break;
        rest = rest.sliced(result.consumed);
    }
    return 0;
}
