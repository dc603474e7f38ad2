#pragma once
#include "ftp/FtpEntry.h"

#include <QByteArrayView>
#include <QDateTime>
#include <optional>

namespace ftp {

// Answer of the listing parser for the bytes at the front of a listing.
struct FtpListParseResult {
    // > 0: that many bytes consumed (with or without an entry);
    // 0: an incomplete line, more bytes are needed; < 0: the line cannot be parsed.
    qsizetype consumed = 0;
    std::optional<FtpEntry> entry;

    bool needsMore() const { return consumed == 0; }
    bool failed() const { return consumed < 0; }
};

enum class NameEncoding { Utf8, MacOSRoman };

// Reads one line of a LIST reply: Unix "ls -l" lines (links as "name -> target"),
// "total N" lines, DOS lines; CRLF or LF. Names are read as Mac OS Roman, like
// the platform parser the screens were written for; the reader re-encodes them.
class FtpListParser {
  public:
    // An unterminated line longer than this fails instead of waiting for more.
    static constexpr qsizetype MaxLineLength = 64 * 1024;

    // `now` decides the year of Unix dates written without one.
    static FtpListParseResult parse(QByteArrayView bytes, const QDateTime& now);

    // The entry with its name read again in `encoding` from the Mac OS Roman
    // bytes; the entry unchanged when those bytes are not valid in it.
    static FtpEntry entryByReencodingNameInEntry(const FtpEntry& entry, NameEncoding encoding);
};

} // namespace ftp
