/*
 * Tests the streaming multipart/form-data parser, the header-value syntax it relies on, and
 * FormBody, which turns a request body into parameters. A Recorder listener collects each
 * announced part and the bytes that follow it. parse() drives a MultipartParser by feeding the
 * body in pieces of a chosen size and then calling finish, so a case run at several sizes shows
 * that the result does not depend on where the bytes are split. Other cases cover taking the
 * boundary from a Content-Type, caps on header size, which blanks are trimmed, and how FormBody
 * writes file parts to temporary files and removes them.
 */
#include "net/MultipartParser.h"
#include "net/FormBody.h"
#include "net/HeaderSyntax.h"
#include "support/PagewickTest.h"

#include <QDir>
#include <QFile>

using net::MultipartParser;

namespace {

// Pairs parts with their bytes: partBegin pushes an empty buffer and partData appends to the last
// one, so data[i] holds the content of parts[i]. partData always returns true, so the listener
// never asks the parser to stop.
struct Recorder : net::MultipartListener {
    QList<net::MultipartPart> parts;
    QList<QByteArray> data;
    int ended = 0;
    void partBegin(const net::MultipartPart& p) override {
        parts << p;
        data << QByteArray();
    }
    bool partData(const char* d, qsizetype n) override {
        // data.last() needs a preceding partBegin; a partData call without one would touch an
        // empty list.
        data.last().append(d, n);
        return true;
    }
    void partEnd() override { ++ended; }
};

// Feeds the body in pieces of `step` bytes; 0 means all at once.
bool parse(const QByteArray& boundary, const QByteArray& body, int step, Recorder& r) {
    MultipartParser p(boundary, r);
    // Step 0 means one piece holding the whole body. Otherwise the last piece is whatever is left:
    // a 50-byte body at step 7 gives seven pieces of 7 and one of 1.
    const int n = step == 0 ? int(body.size()) : step;
    for (qsizetype i = 0; i < body.size(); i += n)
        if (!p.feed(body.constData() + i, qMin<qsizetype>(n, body.size() - i)))
            return false;
    // A feed that fails returns before finish runs; finish gets the last word, for example
    // rejecting a body whose closing delimiter never came.
    return p.finish();
}

} // namespace

TEST(MultipartParser, PartsComeOutTheSameForAnyPieceSize) {
    // Content that looks almost like a delimiter, a bare CR LF, and a regex-special boundary.
    const QByteArray boundary = "a(b)+?.*x";
    // The content holds a near-delimiter that differs only in its last byte, then a full delimiter
    // prefix followed by 3000 bytes that span many pieces. Its own trailing CR LF must stay in the
    // data, because only the CR LF directly before the next "--" belongs to the delimiter.
    const QByteArray content = "line\r\n--a(b)+?.*y\r\n--a(b)+?.*" + QByteArray(3000, 'z') + "\r\n";
    // Text before the first delimiter and after the closing one is skipped. The two spaces after
    // the second delimiter are accepted before its CR LF, and the filename's backslashes must
    // arrive unchanged.
    const QByteArray body =
        "preamble\r\n--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"_method\"\r\n\r\ndelete\r\n--" + boundary +
        "  \r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"C:\\d\\r\u00e9.pdf\"\r\n"
        "Content-Type: application/pdf\r\n\r\n" +
        content + "\r\n--" + boundary + "--\r\nepilogue";
    // 12 to 14 bytes: a delimiter's length, where a kept tail meets the next piece.
    for (const int step : {0, 1, 2, 7, 12, 13, 14, 64, 1000}) {
        SCOPED_TRACE(step);
        Recorder r;
        ASSERT_TRUE(parse(boundary, body, step, r));
        ASSERT_EQ(r.parts.size(), 2);
        EXPECT_EQ(r.ended, 2);
        EXPECT_EQ(r.parts[0].name, "_method");
        EXPECT_FALSE(r.parts[0].fileName.has_value());
        EXPECT_EQ(r.data[0], "delete");
        EXPECT_EQ(r.parts[1].name, "newfile");
        // The file name is kept whole, drive and backslashes included, and its UTF-8 bytes are
        // decoded into the é.
        EXPECT_EQ(r.parts[1].fileName.value_or(QString()), QString::fromUtf8("C:\\d\\r\u00e9.pdf"));
        EXPECT_EQ(r.parts[1].contentType, "application/pdf");
        EXPECT_EQ(r.data[1], content);
    }
}

// Every case must be refused when it is fed in 5-byte pieces, whether the failure shows up in feed
// or only in finish.
TEST(MultipartParser, MalformedBodiesFail) {
    const QByteArray b = "XyZ";
    const struct {
        const char* what;
        QByteArray body;
    } cases[] = {
        {"no closing delimiter", "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue"},
        {"no delimiter at all", "just text"},
        {"not form-data", "--XyZ\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nv\r\n--XyZ--"},
        {"no disposition", "--XyZ\r\nContent-Type: text/plain\r\n\r\nv\r\n--XyZ--"},
        {"garbage header", "--XyZ\r\nthis is no header\r\n\r\nv\r\n--XyZ--"},
        {"junk after delimiter",
         "--XyZjunk\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nv\r\n--XyZ--"},
        {"endless headers",
         "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\nX-A: " + QByteArray(20000, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        EXPECT_FALSE(parse(b, c.body, 5, r));
    }
}

// Only multipart/form-data counts, with the type matched case-insensitively. Quotes are removed,
// so space, colon, equals and question mark are allowed inside them. Seventy characters are
// accepted and 71 are not. Asterisks, brackets, a trailing space, an empty value and a missing
// parameter all give nullopt.
TEST(MultipartParser, BoundaryIsValidatedAndTakenLiterally) {
    const struct {
        QByteArray contentType;
        std::optional<QByteArray> boundary;
    } cases[] = {
        {"multipart/form-data; boundary=----WebKitFormBoundaryA1b2", "----WebKitFormBoundaryA1b2"},
        {"Multipart/Form-Data; charset=utf-8; boundary=\"with space:=?\"", "with space:=?"},
        {"multipart/form-data; boundary=" + QByteArray(70, 'a'), QByteArray(70, 'a')},
        {"multipart/form-data; boundary=" + QByteArray(71, 'a'), std::nullopt},
        {"multipart/form-data; boundary=\"a*b\"", std::nullopt},
        {"multipart/form-data; boundary=\"a[b]\"", std::nullopt},
        {"multipart/form-data; boundary=\"ends \"", std::nullopt},
        {"multipart/form-data; boundary=\"\"", std::nullopt},
        {"multipart/form-data", std::nullopt},
        {"multipart/mixed; boundary=abc", std::nullopt},
        {"text/plain; boundary=abc", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType.toStdString());
        EXPECT_EQ(MultipartParser::boundaryFromContentType(c.contentType), c.boundary);
    }
}

TEST(MultipartParser, PartHeadersAreCappedHoweverTheyArrive) {
    // A complete block of 200 KB: in one piece it used to be parsed whole.
    const QByteArray longBlock =
        "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\nX-A: " + QByteArray(200 * 1024, 'a') +
        "\r\n\r\nv\r\n--XyZ--\r\n";
    // Just under the limit is still a part.
    const QByteArray fitting =
        "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\nX-A: " + QByteArray(16 * 1024 - 60, 'a') +
        "\r\n\r\nv\r\n--XyZ--\r\n";
    for (const int step : {0, 1000, 7}) {
        SCOPED_TRACE(step);
        Recorder tooLong, fits;
        // The same cap must hold when the long block arrives whole, in 1000-byte pieces or in
        // 7-byte pieces.
        EXPECT_FALSE(parse("XyZ", longBlock, step, tooLong));
        // No part is announced at all, so the headers are refused before partBegin is called.
        EXPECT_TRUE(tooLong.parts.isEmpty());
        EXPECT_TRUE(parse("XyZ", fitting, step, fits));
        ASSERT_EQ(fits.parts.size(), 1);
        // value(0) returns an empty array instead of failing if the part is missing.
        EXPECT_EQ(fits.data.value(0), "v");
    }
}

TEST(HeaderSyntax, ValuesAreCappedAndOddBlanksStayInTheValue) {
    using net::HeaderSyntax;
    // 160 KB of parameters: refused outright instead of parsed in quadratic time.
    QByteArray huge = "multipart/form-data";
    // Each pass adds an 8-byte parameter, so the loop stops at the first size of 163,840 bytes or
    // more.
    while (huge.size() < 160 * 1024)
        huge += "; a=b\x1c\x1c\x1c";
    EXPECT_FALSE(HeaderSyntax::parseValue(huge).has_value());
    // The value is the cap plus the 14 bytes of "text/plain; a=", so even a small excess is
    // refused.
    EXPECT_FALSE(HeaderSyntax::parseValue("text/plain; a=" + QByteArray(HeaderSyntax::kMaxValueBytes, 'x')));

    // Blanks other than space and tab (0x1C-0x1F, U+3000) are not trimmed away as blanks.
    const auto odd = HeaderSyntax::parseValue("form-data; name=\"f\"; x=1\x1f\x1c \t");
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->param("name"), "f");
    // Only the trailing space and tab are trimmed, so the two control bytes before them stay in
    // the value.
    EXPECT_EQ(odd->param("x"), "1\x1f\x1c");
    const auto wide = HeaderSyntax::parseValue("form-data; name=a\xe3\x80\x80");
    ASSERT_TRUE(wide.has_value());
    // The three bytes are U+3000 in UTF-8; param returns the decoded QString, and the wide space
    // is not trimmed.
    EXPECT_EQ(wide->param("name"), QString::fromUtf8("a\u3000"));
    // A trailing ";" with blanks after it is tolerated; one with an odd blank is not a parameter.
    EXPECT_TRUE(HeaderSyntax::parseValue("text/plain; charset=utf-8 ;  \t").has_value());
    EXPECT_FALSE(HeaderSyntax::parseValue("text/plain; \x1c").has_value());
}

class FormBodyTest : public PagewickTest {};

// Expects a file part to be streamed into a file inside tmp. Its parameter holds the client's
// filename, and tmpfilename holds that file's path. The limit here is 1 << 30 bytes, far above the
// body.
TEST_F(FormBodyTest, FilePartGoesToATemporaryFileThatFailuresRemove) {
    const QString tmp = makeFolder(home() + "/uploads");
    const QByteArray content(100000, 'q');
    const QByteArray body =
        "--B\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"x.pdf\"\r\n\r\n" + content +
        "\r\n--B--\r\n";
    {
        net::FormBody form("multipart/form-data; boundary=B", tmp, 1 << 30);
        ASSERT_TRUE(form.feed(body.constData(), body.size()));
        EXPECT_EQ(form.finish(), net::FormBody::Outcome::Complete);
        EXPECT_EQ(form.parameters().value("newfile"), "x.pdf");
        const QString file = form.parameters().value("tmpfilename");
        EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(tmp).absoluteFilePath());
        // readFile compares the whole 100,000 bytes, so the CR LF before the closing delimiter is
        // not written to the file.
        EXPECT_EQ(readFile(file), content);
    }
    EXPECT_EQ(QDir(tmp).entryList(QDir::Files).size(), 0) << "removed with the form when nobody took it";

    net::FormBody cut("multipart/form-data; boundary=B", tmp, 1 << 30);
    // Half the body stops partway through the file content; finish reports Malformed, no
    // tmpfilename is published, and the partial file is gone.
    cut.feed(body.constData(), body.size() / 2);
    EXPECT_EQ(cut.finish(), net::FormBody::Outcome::Malformed);
    EXPECT_TRUE(cut.parameters().value("tmpfilename").isEmpty());
    EXPECT_EQ(QDir(tmp).entryList(QDir::Files).size(), 0);

    net::FormBody big("multipart/form-data; boundary=B", tmp, 1000);
    // A limit of 1000 bytes is passed inside the file part, so feed returns false and finish
    // reports TooLarge, with no file left behind.
    EXPECT_FALSE(big.feed(body.constData(), body.size()));
    EXPECT_EQ(big.finish(), net::FormBody::Outcome::TooLarge);
    EXPECT_EQ(QDir(tmp).entryList(QDir::Files).size(), 0);
}

// Expects a field named tmpfilename that comes from the body to be dropped, whether the body is
// multipart or URL-encoded. A name without a filename stays a plain field with value "x".
TEST_F(FormBodyTest, PeersCannotNameTheTemporaryFile) {
    const QString tmp = makeFolder(home() + "/uploads");
    const QByteArray multipartBody =
        "--B\r\nContent-Disposition: form-data; name=\"tmpfilename\"\r\n\r\n/etc/passwd\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"newfile\"\r\n\r\nx\r\n--B--\r\n";
    net::FormBody a("multipart/form-data; boundary=B", tmp, 1 << 20);
    a.feed(multipartBody.constData(), multipartBody.size());
    ASSERT_EQ(a.finish(), net::FormBody::Outcome::Complete);
    EXPECT_FALSE(a.parameters().contains("tmpfilename"));
    EXPECT_EQ(a.parameters().value("newfile"), "x");

    const QByteArray urlBody = "_method=DELETE&tmpfilename=%2Fetc%2Fpasswd&newfile=a+b%21";
    net::FormBody b("application/x-www-form-urlencoded; charset=UTF-8", tmp, 1 << 20);
    b.feed(urlBody.constData(), urlBody.size());
    ASSERT_EQ(b.finish(), net::FormBody::Outcome::Complete);
    EXPECT_FALSE(b.parameters().contains("tmpfilename"));
    EXPECT_EQ(b.parameters().value("_method"), "DELETE");
    // URL decoding turns + into a space and %21 into '!'.
    EXPECT_EQ(b.parameters().value("newfile"), "a b!");
}
