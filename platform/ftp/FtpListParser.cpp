/*
 * Parses FTP folder listings one line at a time. parse() cuts the next line from a buffer, and
 * tokenize() splits it on blanks while keeping offsets. parseLine() passes lines that start with a
 * digit to the DOS parser and all others to the Unix "ls -l" parser. Names are cut from the raw
 * line, so inner spaces survive, and are decoded as Mac OS Roman; entryByReencodingNameInEntry can
 * read those bytes again as UTF-8. Dates without a year are placed against the caller's `now`, and
 * local offsets are cached per thread.
 */
#include "ftp/FtpListParser.h"

#include "ftp/MacRoman.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <array>

namespace ftp {

namespace {

// The start offset lets a name be sliced from the line itself, with its inner blanks kept.
struct Token {
    qsizetype start = 0;
    QByteArrayView text;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Runs of blanks separate tokens, and leading or trailing blanks give no empty token: "  a  b"
// yields "a" at 2 and "b" at 5.
QList<Token> tokenize(QByteArrayView line) {
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start)
            tokens.append({start, line.sliced(start, i - start)});
    }
    return tokens;
}

bool allDigits(QByteArrayView text) {
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::optional<quint64> toNumber(QByteArrayView text) {
    // quint64 holds at most 20 digits; a 20-digit value above its maximum still fails through
    // `ok`.
    if (!allDigits(text) || text.size() > 20)
        return std::nullopt;
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

// Returns 1 to 12 for an English month abbreviation in any letter case, and 0 otherwise, which
// callers test as false.
int monthNumber(QByteArrayView text) {
    static constexpr std::array<const char*, 12> names = {"jan", "feb", "mar", "apr", "may", "jun",
                                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    if (text.size() != 3)
        return 0;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < names.size(); ++i)
        if (lower(text[0]) == names[i][0] && lower(text[1]) == names[i][1] && lower(text[2]) == names[i][2])
            return int(i) + 1;
    return 0;
}

// "hh:mm" -> time.
std::optional<QTime> clockTime(QByteArrayView text) {
    const qsizetype colon = text.indexOf(':');
    // The colon must sit at 1 or 2, with exactly two minute digits after it: "9:05" and "09:05"
    // pass, while ":05", "09:5" and "905" fail.
    if (colon < 1 || colon > 2 || text.size() - colon - 1 != 2)
        return std::nullopt;
    const auto hours = toNumber(text.first(colon));
    const auto minutes = toNumber(text.sliced(colon + 1));
    if (!hours || !minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    return QTime(int(*hours), int(*minutes));
}

// Listing times are local wall-clock times. Finding the local offset is costly,
// so it is looked up once per date and hour.
QDateTime localDateTime(QDate date, QTime time) {
    if (!date.isValid() || !time.isValid())
        return {}; // a date that does not exist ("Feb 30") gives no date
    static thread_local QHash<qint64, int> offsets;
    // Hours since the Julian day epoch, so each date-and-hour pair gets one key.
    const qint64 key = date.toJulianDay() * 24 + time.hour();
    auto it = offsets.constFind(key);
    if (it == offsets.constEnd()) {
        // Emptied once it holds more than 4096 hours, which bounds its size on long listings.
        if (offsets.size() > 4096)
            offsets.clear();
        // The offset at the start of the hour is used for every minute of that hour.
        it = offsets.insert(key, QDateTime(date, QTime(time.hour(), 0)).offsetFromUtc());
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, it.value());
}

// A date written without a year lies within the last year: a date more than a
// day ahead of now belongs to the year before.
QDateTime dateWithoutYear(int month, int day, QTime time, const QDateTime& now) {
    // Compared as date and time, so only the result pays for a local-time conversion.
    const QDate limitDate = now.date().addDays(1);
    const QTime limitTime = now.time();
    // Nine candidate years, newest first. With now 10 Mar 2024 (limit 11 Mar), "Dec 25" falls back
    // to 2023 while "Feb 29" stays in 2024. Invalid dates are skipped, so Feb 29 reaches a leap
    // year within the span.
    for (int year = limitDate.year(); year > limitDate.year() - 9; --year) {
        const QDate date(year, month, day);
        if (!date.isValid())
            continue;
        // The time of day matters only on the limit day itself.
        if (date < limitDate || (date == limitDate && time <= limitTime))
            return localDateTime(date, time);
    }
    // With no valid date in nine years, the entry gets an invalid date.
    return {};
}

int typeFromPermissions(char c) {
    switch (c) {
    case '-':
        return FtpEntryTypeFile;
    case 'd':
        return FtpEntryTypeFolder;
    case 'l':
        return FtpEntryTypeLink;
    case 'c':
        return FtpEntryTypeCharDevice;
    case 'b':
        return FtpEntryTypeBlockDevice;
    case 'p':
        return FtpEntryTypeFifo;
    case 's':
        return FtpEntryTypeSocket;
    default:
        // -1 marks an unknown type letter; parseUnixLine then rejects the line.
        return -1;
    }
}

// "rwxr-xr-x" (with s/S/t/T) -> permission bits.
std::optional<int> modeFromPermissions(QByteArrayView bits) {
    if (bits.size() < 9)
        return std::nullopt;
    int mode = 0;
    for (int triplet = 0; triplet < 3; ++triplet) {
        // Shift 6, 3 and 0 for owner, group and others.
        const int shift = 6 - 3 * triplet;
        const char r = bits[triplet * 3], w = bits[triplet * 3 + 1], x = bits[triplet * 3 + 2];
        if (r != 'r' && r != '-')
            return std::nullopt;
        if (w != 'w' && w != '-')
            return std::nullopt;
        if (r == 'r')
            mode |= 4 << shift;
        if (w == 'w')
            mode |= 2 << shift;
        // The special bit of each triplet: setuid for the owner, setgid for the group, sticky for
        // others.
        const int special = triplet == 0 ? 04000 : triplet == 1 ? 02000 : 01000;
        switch (x) {
        case 'x':
            mode |= 1 << shift;
            break;
        case '-':
            break;
        case 's':
        case 't':
            // A lowercase letter means execute plus the special bit: "rwsr-xr-x" gives 04755.
            mode |= (1 << shift) | special;
            break;
        case 'S':
        case 'T':
        case 'l':
            // These letters set the special bit without execute.
            mode |= special;
            break;
        default:
            return std::nullopt;
        }
    }
    return mode;
}

bool isDotName(QByteArrayView name) {
    return name == "." || name == "..";
}

// Control characters (a CR or LF inside a name included) never reach a name.
bool isReadableName(QByteArrayView name) {
    // Compared as unsigned, so bytes from 0x80 up (non-ASCII names) pass.
    return std::none_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x20 || uchar(c) == 0x7f; });
}

FtpEntry makeEntry(QByteArrayView rawName, int type) {
    FtpEntry entry;
    entry.rawName = rawName.toByteArray();
    // rawName keeps the server's exact bytes, and the display name is their Mac OS Roman reading.
    entry.kCFFTPResourceName = MacRoman::decode(entry.rawName);
    entry.kCFFTPResourceType = type;
    return entry;
}

// Entry gave an entry. NoEntry was a valid line with nothing to list (blank, "total", "." or
// ".."). Unparsable is reported to the caller as such.
enum class LineKind { Entry, NoEntry, Unparsable };

struct LineResult {
    LineKind kind = LineKind::Unparsable;
    FtpEntry entry;
};

LineResult parseUnixLine(QByteArrayView line, const QList<Token>& tokens, const QDateTime& now) {
    const QByteArrayView perms = tokens[0].text;
    // A type letter plus nine permission letters are needed.
    if (perms.size() < 10)
        return {};
    const int type = typeFromPermissions(perms[0]);
    const auto mode = modeFromPermissions(perms.sliced(1, 9));
    if (type < 0 || !mode)
        return {};

    // Find "size month day time-or-year" after the permissions; the fields in
    // between are links, owner and group, some of which servers leave out.
    for (qsizetype m = 2; m + 2 < tokens.size(); ++m) {
        // Each token from the third on is tried as the month, with the size before it and the day
        // and time-or-year after; the first fit wins. In "-rw-r--r-- 1 ann staff 120 Mar 5 09:05 a
        // b.txt", m is 5, the size is 120 and the day is 5.
        const int month = monthNumber(tokens[m].text);
        const auto size = toNumber(tokens[m - 1].text);
        const auto day = toNumber(tokens[m + 1].text);
        if (!month || !size || !day || *day < 1 || *day > 31)
            continue;
        const Token& when = tokens[m + 2];
        QDateTime modDate;
        if (const auto time = clockTime(when.text)) {
            modDate = dateWithoutYear(month, int(*day), *time, now);
        } else if (const auto year = toNumber(when.text); year && when.text.size() == 4) {
            modDate = localDateTime(QDate(int(*year), month, int(*day)), QTime(0, 0));
        } else {
            continue;
        }
        // Exactly one blank separates the date from the name.
        const qsizetype nameStart = when.start + when.text.size() + 1;
        // The name starts one past the date token, so leading spaces of a name are kept; a line
        // that ends at the date is unparsable.
        if (nameStart >= line.size())
            return {};
        QByteArrayView name = line.sliced(nameStart);
        QByteArrayView target;
        if (type == FtpEntryTypeLink) {
            // "x -> /y" gives name "x" and target "/y"; an arrow at position 0 leaves the name
            // whole.
            const qsizetype arrow = name.indexOf(" -> ");
            if (arrow > 0) {
                target = name.sliced(arrow + 4);
                name = name.first(arrow);
            }
        }
        // "." and ".." are valid lines but are not listed.
        if (isDotName(name))
            return {LineKind::NoEntry, {}};
        if (!isReadableName(name))
            return {};

        FtpEntry entry = makeEntry(name, type);
        entry.linkTarget = target.toByteArray();
        entry.kCFFTPResourceSize = *size;
        entry.kCFFTPResourceModDate = modDate;
        entry.kCFFTPResourceMode = *mode;
        const qsizetype between = m - 2; // tokens between the permissions and the size
        // With two or more tokens between, the owner is token 1, or token 2 when token 1 is the
        // numeric link count ("ann" in the example above); with one token, it is the owner only if
        // it is not numeric.
        if (between >= 2)
            entry.kCFFTPResourceOwner = QString::fromUtf8(tokens[allDigits(tokens[1].text) ? 2 : 1].text);
        else if (between == 1 && !allDigits(tokens[1].text))
            entry.kCFFTPResourceOwner = QString::fromUtf8(tokens[1].text);
        return {LineKind::Entry, entry};
    }
    return {};
}

// "MM-DD-YY[YY]  hh:mm[AM|PM]  <DIR>|size  name"
LineResult parseDosLine(QByteArrayView line, const QList<Token>& tokens) {
    // The first token split on dashes: "03-05-24" gives "03", "05", "24".
    const QList<QByteArrayView> dateParts = [&] {
        QList<QByteArrayView> parts;
        QByteArrayView rest = tokens[0].text;
        for (qsizetype dash; (dash = rest.indexOf('-')) >= 0; rest = rest.sliced(dash + 1))
            parts.append(rest.first(dash));
        parts.append(rest);
        return parts;
    }();
    if (dateParts.size() != 3)
        return {};
    const auto month = toNumber(dateParts[0]);
    const auto day = toNumber(dateParts[1]);
    auto year = toNumber(dateParts[2]);
    if (!month || !day || !year || (dateParts[2].size() != 2 && dateParts[2].size() != 4))
        return {};
    // Two-digit years below 70 become 20xx and the rest 19xx: "24" gives 2024, "98" gives 1998.
    if (dateParts[2].size() == 2)
        *year += *year < 70 ? 2000 : 1900;

    qsizetype next = 1;
    QByteArrayView timeText = tokens[next].text;
    QByteArrayView meridiem;
    // The AM or PM may be joined to the time ("09:05PM") or stand as the next token ("09:05 PM").
    if (timeText.endsWith("AM") || timeText.endsWith("PM") || timeText.endsWith("am") ||
        timeText.endsWith("pm")) {
        meridiem = timeText.last(2);
        timeText.chop(2);
    } else if (tokens.size() > next + 1) {
        const QByteArray upper = tokens[next + 1].text.toByteArray().toUpper();
        if (upper == "AM" || upper == "PM")
            meridiem = tokens[++next].text;
    }
    auto time = clockTime(timeText);
    if (!time)
        return {};
    if (!meridiem.isEmpty()) {
        const bool pm = meridiem[0] == 'P' || meridiem[0] == 'p';
        int hour = time->hour();
        // With AM or PM, the hour must lie between 1 and 12.
        if (hour < 1 || hour > 12)
            return {};
        // 12 AM gives 0, 12 PM gives 12, and 3 PM gives 15.
        hour = (hour % 12) + (pm ? 12 : 0);
        time = QTime(hour, time->minute());
    }
    ++next;
    // A size-or-<DIR> token and a name token must follow the time.
    if (tokens.size() <= next + 1)
        return {};
    const QByteArrayView sizeField = tokens[next].text;
    const bool isFolder = sizeField.compare("<DIR>", Qt::CaseInsensitive) == 0;
    std::optional<quint64> size;
    if (!isFolder) {
        // Thousands separators are dropped: "1,234" gives 1234. Folders keep no size.
        size = toNumber(sizeField.toByteArray().replace(",", ""));
        if (!size)
            return {};
    }
    // From the name's first token to the end of the line, so inner spaces are kept.
    const QByteArrayView name = line.sliced(tokens[next + 1].start);
    if (isDotName(name))
        return {LineKind::NoEntry, {}};
    if (!isReadableName(name))
        return {};
    FtpEntry entry = makeEntry(name, isFolder ? FtpEntryTypeFolder : FtpEntryTypeFile);
    entry.kCFFTPResourceSize = size;
    // A date that does not exist ("02-30-20") gives no date.
    entry.kCFFTPResourceModDate = localDateTime(QDate(int(*year), int(*month), int(*day)), *time);
    return {LineKind::Entry, entry};
}

LineResult parseLine(QByteArrayView line, const QDateTime& now) {
    const QList<Token> tokens = tokenize(line);
    if (tokens.isEmpty())
        return {LineKind::NoEntry, {}};
    // A "total 12" summary line lists nothing.
    if (tokens.size() == 2 && tokens[0].text.compare("total", Qt::CaseInsensitive) == 0 &&
        allDigits(tokens[1].text))
        return {LineKind::NoEntry, {}};
    // Fewer than four tokens fits neither format.
    if (tokens.size() < 4)
        return {};
    // A leading digit means a DOS date; anything else is read as Unix permissions.
    const char first = tokens[0].text[0];
    if (first >= '0' && first <= '9')
        return parseDosLine(line, tokens);
    return parseUnixLine(line, tokens, now);
}

} // namespace

FtpListParseResult FtpListParser::parse(QByteArrayView bytes, const QDateTime& now, LineEnds ends) {
    const qsizetype end = ends == LineEnds::CrLf ? bytes.indexOf("\r\n") : bytes.indexOf('\n');
    // With no line end yet, 0 is returned while the buffer could still become a line, and -1 once
    // it is longer than MaxLineLength.
    if (end < 0)
        return {bytes.size() > MaxLineLength ? -1 : 0, std::nullopt};
    if (end > MaxLineLength)
        return {-1, std::nullopt};
    // The count includes the line end: "a\r\n" consumes 3 bytes in CrLf mode.
    const qsizetype consumed = end + (ends == LineEnds::CrLf ? 2 : 1);
    QByteArrayView line = bytes.first(end);
    // In LF mode a stray CR before the LF is dropped too.
    if (ends == LineEnds::Lf && line.endsWith('\r'))
        line.chop(1);
    const LineResult result = parseLine(line, now);
    switch (result.kind) {
    case LineKind::Entry:
        return {consumed, result.entry};
    case LineKind::NoEntry:
        return {consumed, std::nullopt};
    case LineKind::Unparsable:
        break;
    }
    // The third member marks the line as unparsable, yet the line is still consumed, so parsing
    // goes on with the next one.
    return {consumed, std::nullopt, true};
}

std::optional<LineEnds> FtpListParser::lineEndsOf(QByteArrayView bytes) {
    qsizetype crlf = 0, bare = 0;
    for (qsizetype i = bytes.indexOf('\n'); i >= 0; i = bytes.indexOf('\n', i + 1))
        ++(i > 0 && bytes[i - 1] == '\r' ? crlf : bare);
    if (crlf + bare == 0)
        return std::nullopt;
    return crlf >= bare ? LineEnds::CrLf : LineEnds::Lf;
}

FtpEntry FtpListParser::entryByReencodingNameInEntry(const FtpEntry& entry, NameEncoding encoding) {
    // The name was already decoded as Mac OS Roman, so there is nothing to redo.
    if (encoding == NameEncoding::MacOSRoman)
        return entry;
    // ASCII reads the same in both.
    if (std::all_of(entry.kCFFTPResourceName.cbegin(), entry.kCFFTPResourceName.cend(),
                    [](QChar c) { return c.unicode() < 0x80; }))
        return entry;
    // Recovers the server's bytes; a name with characters outside Mac OS Roman gives nullopt and
    // stays as it is.
    const auto bytes = MacRoman::encode(entry.kCFFTPResourceName);
    if (!bytes)
        return entry;
    // Bytes that are not valid UTF-8 keep their Mac OS Roman reading.
    const auto name = decodeUtf8Strict(*bytes);
    if (!name)
        return entry;
    FtpEntry copy = entry;
    copy.kCFFTPResourceName = *name;
    return copy;
}

} // namespace ftp
