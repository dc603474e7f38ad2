/*
 * Tests for FTP listing parsing. FtpListParser::parse reads one line from the front of a buffer
 * and reports the bytes consumed, an entry or none, and whether it needs more bytes or found the
 * line unreadable or too long. FtpListingReader feeds arriving chunks through the parser and hands
 * finished entries to its addListEntries hook in batches. Names keep their raw bytes and are shown
 * as UTF-8, falling back to Mac OS Roman.
 */
#include "ftp/FtpListParser.h"
#include "ftp/FtpListingReader.h"
#include "ftp/MacRoman.h"
#include "support/PagewickTest.h"

#include <QList>
#include <cstring>

using namespace ftp;

namespace {

// A fixed "now" of 14 Mar 2026 10:00, against which dates without a year are given one.
const QDateTime kNow(QDate(2026, 3, 14), QTime(10, 0));

// One expected parse. Fields left at their defaults are not checked: a null owner, mode -1 and an
// invalid date are skipped by the loop. entry false means the line is consumed with no entry.
struct LineCase {
    const char* line;
    bool entry;
    QString name = {};
    int type = 0;
    std::optional<quint64> size = {};
    QDateTime date = {};
    QString owner = {};
    int mode = -1;
    QByteArray target = {};
};

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

} // namespace

TEST(FtpListParser, ReadsLinesOnlyWhenComplete) {
    // Unix lines resolve a yearless date against kNow. Mar 15 09:00 is 23 hours ahead, so it stays
    // in 2026, while Dec 14 is months ahead and goes to 2025. rwsr-xr-t gives 05755, the setuid
    // and sticky bits on top of 0755. A DOS-style <DIR> has no size and an empty owner. Summary
    // lines, blank lines and "." and ".." are consumed without an entry.
    const QList<LineCase> cases = {
        {"-rw-r--r--   1 ftpuser  staff        1234 Mar 10 09:15 report.pdf\r\n", true, "report.pdf", 8, 1234,
         at(2026, 3, 10, 9, 15), "ftpuser", 0644},
        // A date without a year more than a day ahead belongs to the year before.
        {"drwxr-xr-x   2 root     root         4096 Dec 14 17:57 docs\n", true, "docs", 4, 4096,
         at(2025, 12, 14, 17, 57), "root", 0755},
        {"-rw-r--r-- 1 u g 7 Mar 15 09:00 tomorrow\n", true, "tomorrow", 8, 7, at(2026, 3, 15, 9, 0), "u"},
        {"lrwxrwxrwx   1 root root 11 Jan  5  2019 latest -> releases/v2\r\n", true, "latest", 10, 11,
         at(2019, 1, 5), "root", 0777, "releases/v2"},
        {"-rw-r--r--   1 owner group 5368709120 Feb 29  2024 big.iso\r\n", true, "big.iso", 8, 5368709120ULL,
         at(2024, 2, 29), "owner"},
        {"-rwsr-xr-t 1 u g 0 Mar 14 09:00 special\n", true, "special", 8, 0, at(2026, 3, 14, 9, 0), "u",
         05755},
        {"-rw-r--r-- 1 u g 10 Mar 14 09:00 name with  two spaces \r\n", true, "name with  two spaces ", 8,
         10},
        {"-rw-r--r-- 1 owner 10 Mar 14 09:00 no-group\n", true, "no-group", 8, 10, {}, "owner"},
        {"12-31-20  11:59PM       <DIR>          Program Files\r\n", true, "Program Files", 4, std::nullopt,
         at(2020, 12, 31, 23, 59), ""},
        {"01-02-2021  08:05AM            123456 notes.txt\r\n", true, "notes.txt", 8, 123456,
         at(2021, 1, 2, 8, 5)},
        {"total 12\r\n", false},
        {"\r\n", false},
        {"drwxr-xr-x 2 root root 4096 Mar 14 09:00 .\r\n", false},
        {"drwxr-xr-x 2 root root 4096 Mar 14 09:00 ..\n", false},
    };
    // Every prefix that lacks at least the final byte must ask for more. With the start of another
    // line appended, exactly this line is consumed, so the parser never reads past the line end.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        const QByteArray line(c.line);
        // Every cut before the line end waits for more bytes.
        for (qsizetype cut = 0; cut < line.size() - 1; ++cut)
            ASSERT_TRUE(FtpListParser::parse(line.first(cut), kNow).needsMore()) << "cut " << cut;
        const FtpListParseResult result = FtpListParser::parse(line + "-rw-next line", kNow);
        ASSERT_EQ(result.consumed, line.size());
        ASSERT_EQ(result.entry.has_value(), c.entry);
        if (!c.entry)
            continue;
        const FtpEntry& e = *result.entry;
        EXPECT_EQ(e.kCFFTPResourceName, c.name);
        EXPECT_EQ(e.rawName, c.name.toUtf8());
        EXPECT_EQ(e.kCFFTPResourceType, c.type);
        EXPECT_EQ(e.kCFFTPResourceSize, c.size);
        if (c.date.isValid()) {
            EXPECT_EQ(e.kCFFTPResourceModDate, c.date);
        }
        if (!c.owner.isNull()) {
            EXPECT_EQ(e.kCFFTPResourceOwner, c.owner);
        }
        if (c.mode >= 0) {
            EXPECT_EQ(e.kCFFTPResourceMode, c.mode);
        }
        EXPECT_EQ(e.linkTarget, c.target);
    }
}

// Impossible dates (Feb 30, Feb 29 in a non-leap year, year 0000, DOS month 13) still give an
// entry with its size of 7. Only the date is left invalid.
TEST(FtpListParser, DatesThatDoNotExistGiveAnEntryWithoutADate) {
    for (const char* line :
         {"-rw-r--r-- 1 u g 7 Feb 30  2020 feb30.pdf\r\n", "-rw-r--r-- 1 u g 7 Feb 29  2021 notleap.pdf\r\n",
          "-rw-r--r-- 1 u g 7 Feb 30 10:00 noyear.pdf\r\n",
          "-rw-r--r-- 1 u g 7 Apr 31  0000 yearzero.pdf\r\n",
          "02-30-20  10:00AM                7 dos.pdf\r\n",
          "13-45-20  11:59PM                7 month13.pdf\r\n"}) {
        SCOPED_TRACE(line);
        const FtpListParseResult result = FtpListParser::parse(QByteArray(line), kNow);
        ASSERT_TRUE(result.entry.has_value());
        EXPECT_EQ(result.entry->kCFFTPResourceSize, 7u);
        EXPECT_FALSE(result.entry->kCFFTPResourceModDate.isValid());
    }
}

TEST(FtpListParser, AnUnreadableLineIsConsumedWithoutAnEntry) {
    // Lines that are not listings are consumed through their line end and flagged unreadable. This
    // covers free text, a size that is not a number, a missing name, and a name holding a bell or
    // a lone CR.
    for (const char* line :
         {"garbage line here\r\n", "-rw-r--r-- 1 u g ten Mar 14 09:00 x\n",
          "-rw-r--r-- 1 u g 10 Mar 14 09:00\n", "-rw-r--r-- 1 u g 10 Mar 14 09:00 bell\x07name\r\n",
          "-rw-r--r-- 1 u g 10 Mar 14 09:00 cr\rinside\n"}) {
        SCOPED_TRACE(line);
        const FtpListParseResult result = FtpListParser::parse(QByteArray(line), kNow);
        EXPECT_EQ(result.consumed, qsizetype(strlen(line)));
        EXPECT_TRUE(result.unreadable);
        EXPECT_FALSE(result.entry);
    }
    // A line of exactly MaxLineLength bytes without an end still waits for more. One more byte
    // makes it too long.
    const QByteArray atCap(FtpListParser::MaxLineLength, 'x');
    EXPECT_TRUE(FtpListParser::parse(atCap, kNow).needsMore());
    EXPECT_TRUE(FtpListParser::parse(atCap + 'x', kNow).tooLong());
}

TEST(FtpListParser, WithCrLfEndsALoneLineBreakStaysInTheLine) {
    const QByteArray listing =
        "-rw-r--r-- 1 u g 1 Mar 14 09:00 c\nd.txt\r\n-rw-r--r-- 1 u g 1 Mar 14 09:00 e\r\n";
    // lineEndsOf picks CrLf for this listing, which has two CRLF ends and one bare LF. It picks Lf
    // for the sample at the end of this test, and gives no answer before any line end.
    EXPECT_EQ(FtpListParser::lineEndsOf(listing), LineEnds::CrLf);
    const FtpListParseResult first = FtpListParser::parse(listing, kNow, LineEnds::CrLf);
    EXPECT_EQ(first.consumed, listing.indexOf("\r\n") + 2);
    // Under CrLf the bare \n stays inside the line, so the whole "c\nd.txt" line is consumed as
    // one. It is flagged unreadable instead of giving an entry named c.
    EXPECT_TRUE(first.unreadable) << "no phantom entry named c";
    EXPECT_EQ(FtpListParser::parse(QByteArrayView(listing).sliced(first.consumed), kNow, LineEnds::CrLf)
                  .entry->kCFFTPResourceName,
              "e");
    EXPECT_EQ(FtpListParser::lineEndsOf("a\nb\nc\r\n"), LineEnds::Lf);
    EXPECT_EQ(FtpListParser::lineEndsOf("no end yet"), std::nullopt);
}

// parse keeps a name's raw bytes. entryByReencodingNameInEntry changes only the shown name: valid
// UTF-8 is decoded as UTF-8, and anything else is read byte by byte as Mac OS Roman.
TEST(FtpListParser, NamesAreUtf8ElseMacRoman) {
    const struct {
        QByteArray rawName;
        QString shown;
    } cases[] = {
        {"caf\xc3\xa9 r\xc3\xa9sum\xc3\xa9.pdf", QString::fromUtf8("café résumé.pdf")},
        {"caf\x8e.txt", QString::fromUtf8("café.txt")},  // Mac OS Roman é, not UTF-8
        {"\xe9t\xe9.txt", QString::fromUtf8("ÈtÈ.txt")}, // Latin-1 é read as Mac OS Roman
        {"plain.txt", QStringLiteral("plain.txt")},
    };
    for (const auto& c : cases) {
        const QByteArray line = "-rw-r--r-- 1 u g 1 Mar 14 09:00 " + c.rawName + "\r\n";
        const auto entry = FtpListParser::parse(line, kNow).entry;
        ASSERT_TRUE(entry);
        const FtpEntry shown = FtpListParser::entryByReencodingNameInEntry(*entry, NameEncoding::Utf8);
        EXPECT_EQ(shown.kCFFTPResourceName, c.shown);
        EXPECT_EQ(shown.rawName, c.rawName);
    }
    // Every byte survives the trip through Mac OS Roman.
    QByteArray all;
    // Decoding all 256 byte values and encoding them again must give the same bytes, so any raw
    // name can be rebuilt from its Mac OS Roman text.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(MacRoman::encode(MacRoman::decode(all)), all);
}

// The fixture records each batch given to addListEntries as a list of names, and each status given
// to receiveDidStopWithStatus. setNow pins year inference to kNow.
class FtpListingReaderParse : public PagewickTest {
  protected:
    void SetUp() override {
        PagewickTest::SetUp();
        reader.setNow([] { return kNow; });
        reader.addListEntries = [this](const QList<FtpEntry>& entries) {
            QStringList names;
            for (const FtpEntry& e : entries)
                names << e.kCFFTPResourceName;
            batches << names;
        };
        reader.receiveDidStopWithStatus = [this](const QString& status) { outcomes << status; };
    }
    FtpListingReader reader;
    QList<QStringList> batches;
    QStringList outcomes;
};

TEST_F(FtpListingReaderParse, ALineSplitOverReadsGivesOneEntryAndBatchesKeepOrder) {
    const QByteArray listing = "total 3\r\n"
                               "-rw-r--r-- 1 u g 1 Mar 14 09:00 one.pdf\r\n"
                               "drwxr-xr-x 2 u g 4096 Mar 14 09:00 two\r\n"
                               "-rw-r--r-- 1 u g 3 Mar 14 09:00 three.txt\r\n";
    // cut1 falls inside "one.pdf" and cut2 inside "three". The first chunk completes only "total
    // 3", which gives no entry. The second completes one.pdf and two as one batch, and the third
    // gives three.txt. Appending data alone never ends the receive, so outcomes stays empty.
    const qsizetype cut1 = listing.indexOf("one.pdf") + 3;
    const qsizetype cut2 = listing.indexOf("three") + 2;
    reader.appendListData(listing.first(cut1));
    EXPECT_TRUE(batches.isEmpty());
    reader.appendListData(listing.sliced(cut1, cut2 - cut1));
    reader.appendListData(listing.sliced(cut2));
    EXPECT_EQ(batches, (QList<QStringList>{{"one.pdf", "two"}, {"three.txt"}}));
    EXPECT_TRUE(outcomes.isEmpty());
}

TEST_F(FtpListingReaderParse, UnreadableLinesAreSkippedAndCounted) {
    reader.appendListData("-rw-r--r-- 1 u g 1 Mar 14 09:00 good.pdf\r\nnot a listing line\r\n"
                          "-rw-r--r-- 1 u g 1 Mar 14 09:00 also good.pdf\r\n");
    // A server that never ends its line loses that line only.
    for (int i = 0; i < 40; ++i)
        reader.appendListData(QByteArray(4096, 'x'));
    reader.appendListData("x\r\n-rw-r--r-- 1 u g 1 Mar 14 09:00 after.pdf\r\n");
    EXPECT_EQ(batches, (QList<QStringList>{{"good.pdf", "also good.pdf"}, {"after.pdf"}}));
    // Two lines are counted: "not a listing line" and the overlong run of x bytes, which is
    // dropped up to its "x\r\n" end. after.pdf is still parsed after it.
    EXPECT_EQ(reader.unreadableLineCount(), 2);
    EXPECT_TRUE(outcomes.isEmpty());
}

TEST_F(FtpListingReaderParse, EntryCountTellsAnEmptyListingFromOneWithEntries) {
    const auto listing = [&](const QList<QByteArray>& chunks) {
        reader.startReceive(QUrl(), {}); // ends at once ("Invalid URL") and starts the count afresh
        for (const QByteArray& chunk : chunks)
            reader.appendListData(chunk);
        return reader.entryCount();
    };
    EXPECT_EQ(listing({"total 0\r\n"}), 0) << "bytes, but no entry";
    // Bytes that yield no entry still count as received. A listing with no chunks does not.
    EXPECT_TRUE(reader.isDataReceived());
    EXPECT_EQ(listing({}), 0);
    EXPECT_FALSE(reader.isDataReceived());
    // Inside the hook the count already holds the batch being handed over.
    QList<qsizetype> seen;
    // The hook reads entryCount while each batch is handed over. It shows 2 after the first
    // chunk's two files and 3 once c arrives.
    reader.addListEntries = [&](const QList<FtpEntry>&) { seen << reader.entryCount(); };
    EXPECT_EQ(
        listing({"total 2\r\n-rw-r--r-- 1 u g 1 Mar 14 09:00 a\r\n-rw-r--r-- 1 u g 1 Mar 14 09:00 b\r\n",
                 "drwxr-xr-x 2 u g 4096 Mar 14 09:00 c\r\n"}),
        3);
    EXPECT_EQ(seen, (QList<qsizetype>{2, 3}));
}
