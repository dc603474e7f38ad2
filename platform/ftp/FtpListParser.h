#pragma once
#include "ftp/FtpEntry.h"

#include <QByteArrayView>
#include <QDateTime>
#include <optional>

namespace ftp {

// Answer of the listing parser for the bytes at the front of a listing.
struct FtpListParseResult {
    // > 0: that many bytes consumed (with or without an entry); 0: an incomplete line,
    // more bytes are needed; < 0: an unterminated line longer than the cap.
    qsizetype consumed = 0;
    std::optional<FtpEntry> entry;
    // The line was consumed but could not be read (junk, a name with a control character).
    bool unreadable = false;

    bool needsMore() const { return consumed == 0; }
    bool tooLong() const { return consumed < 0; }
};

enum class NameEncoding { Utf8, MacOSRoman };

// How the lines of a listing end. With CR LF ends, a lone CR or LF belongs to the line,
// so a name holding one reaches the name check instead of splitting the line.
enum class LineEnds { Lf, CrLf };

// Reads one line of a LIST reply: Unix "ls -l" lines (links as "name -> target"),
// "total N" lines, DOS lines. Names are read as Mac OS Roman, like the platform parser
// the screens were written for; the reader re-encodes them. A date that does not exist
// gives an entry without a date; a name holding a control character is unreadable.
class FtpListParser {
  public:
    // An unterminated line longer than this fails instead of waiting for more.
    static constexpr qsizetype MaxLineLength = 64 * 1024;

    // `now` decides the year of Unix dates written without one.
    static FtpListParseResult parse(QByteArrayView bytes, const QDateTime& now, LineEnds ends = LineEnds::Lf);
    // The line ends a listing uses, judged from its first bytes: CR LF unless bare LFs
    // outnumber them. Empty when no line has ended yet.
    static std::optional<LineEnds> lineEndsOf(QByteArrayView bytes);

    // The entry with its name read again in `encoding` from the Mac OS Roman
    // bytes; the entry unchanged when those bytes are not valid in it.
    static FtpEntry entryByReencodingNameInEntry(const FtpEntry& entry, NameEncoding encoding);
};

} // namespace ftp
