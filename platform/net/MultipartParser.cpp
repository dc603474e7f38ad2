/*
 * Streams a multipart/form-data body through a state machine: Preamble runs until the first
 * delimiter, then each part goes through AfterDelimiter, Headers and Body until the closing
 * delimiter sets Done. Failed is sticky and keeps the first error. Each part reaches the listener
 * as partBegin with its parsed headers, then partData in chunks, then partEnd. m_buffer holds only
 * bytes that cannot be decided yet. While a part's body streams, feed() searches new data in place
 * and passes it on without copying, holding back at most one less than a delimiter's length.
 */
#include "net/MultipartParser.h"

#include "net/HeaderSyntax.h"

#include <QUrl>

namespace net {
namespace {

bool isBoundaryChar(char c) {
    // The characters RFC 2046 allows in a boundary, space included.
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    switch (c) {
    case '\'':
    case '(':
    case ')':
    case '+':
    case '_':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case '=':
    case '?':
    case ' ':
        return true;
    default:
        return false;
    }
}

// RFC 5987 ext-value: charset'lang'pct-encoded. Only UTF-8 is taken.
std::optional<QString> decodeExtValue(const QString& value) {
    // "UTF-8''a%20b.txt" gives "a b.txt", and the language between the quotes is ignored. Any
    // other charset gives nullopt, so the plain filename is used instead.
    const qsizetype first = value.indexOf(QLatin1Char('\''));
    const qsizetype second = first < 0 ? -1 : value.indexOf(QLatin1Char('\''), first + 1);
    if (second < 0 || value.left(first).compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return QUrl::fromPercentEncoding(value.mid(second + 1).toLatin1());
}

} // namespace

bool MultipartParser::isValidBoundary(const QByteArray& boundary) {
    // A boundary must have 1 to 70 characters and must not end in a space, as RFC 2046 requires.
    if (boundary.isEmpty() || boundary.size() > 70 || boundary.endsWith(' '))
        return false;
    for (const char c : boundary)
        if (!isBoundaryChar(c))
            return false;
    return true;
}

std::optional<QByteArray> MultipartParser::boundaryFromContentType(const QByteArray& contentType) {
    const auto value = HeaderSyntax::parseValue(contentType);
    if (!value || value->token != QLatin1String("multipart/form-data"))
        return std::nullopt;
    const auto boundary = value->param(QStringLiteral("boundary"));
    if (!boundary)
        return std::nullopt;
    // parseValue has already removed any quotes, so boundary="ab" and boundary=ab give the same
    // bytes.
    const QByteArray b = boundary->toUtf8();
    if (!isValidBoundary(b))
        return std::nullopt;
    return b;
}

std::optional<MultipartPart> MultipartParser::parsePartHeaders(const QByteArray& block) {
    MultipartPart part;
    bool disposition = false;
    // Lines may end in CRLF or a bare LF. Blank lines are skipped, and any line that is not "Name:
    // value" makes the whole block malformed.
    for (const QByteArray& line : block.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (l.isEmpty())
            continue;
        const auto header = HeaderSyntax::parseLine(l);
        if (!header)
            return std::nullopt;
        if (header->first == QLatin1String("content-type")) {
            part.contentType = QString::fromUtf8(header->second);
            continue;
        }
        // Headers other than these two are ignored.
        if (header->first != QLatin1String("content-disposition"))
            continue;
        const auto value = HeaderSyntax::parseValue(header->second);
        if (!value || value->token != QLatin1String("form-data"))
            return std::nullopt;
        disposition = true;
        part.name = value->param(QStringLiteral("name")).value_or(QString());
        // A filename* that decodes as UTF-8 wins over filename. When several Content-Disposition
        // lines appear, the last one sets the fields.
        if (const auto ext = value->param(QStringLiteral("filename*")); ext && decodeExtValue(*ext))
            part.fileName = *decodeExtValue(*ext);
        else if (const auto plain = value->param(QStringLiteral("filename")))
            part.fileName = *plain;
    }
    // A part needs a form-data Content-Disposition; a header block without one is refused, and
    // that includes an empty block.
    if (!disposition)
        return std::nullopt;
    return part;
}

MultipartParser::MultipartParser(const QByteArray& boundary, MultipartListener& listener)
    : m_delimiter("\r\n--" + boundary), m_matcher(m_delimiter), m_listener(listener) {
    // A body begins with the delimiter without its line break; supplying one makes the
    // first delimiter look like every other.
    m_buffer = "\r\n";
}

bool MultipartParser::fail(const QString& why) {
    // The first reason is kept; fail always returns false, so callers can return its result.
    if (m_state != State::Failed)
        m_error = why;
    m_state = State::Failed;
    return false;
}

bool MultipartParser::feed(const char* data, qsizetype size) {
    if (m_state == State::Failed)
        return false;
    if (m_state == State::Done)
        return true; // the epilogue is ignored
    // joinKeptTail returns false both when the buffer must be parsed and on failure; process()
    // then either parses, or returns false in the Failed state.
    if (m_state == State::Body && !joinKeptTail(data, size))
        return process();
    if (m_state == State::Body)
        return feedBody(data, size);
    m_buffer.append(data, size);
    return process();
}

bool MultipartParser::joinKeptTail(const char* data, qsizetype size) {
    // What the buffer keeps of a part's data is shorter than a delimiter. Joined with as many
    // new bytes, the buffer shows every delimiter that begins in it.
    const qsizetype kept = m_buffer.size();
    if (kept == 0)
        return true;
    // With boundary "b", the delimiter "\r\n--b" has 5 bytes, so up to 4 kept bytes are joined
    // with up to 4 new ones. Any delimiter that begins in the kept bytes ends within those 8.
    const qsizetype join = std::min(size, m_delimiter.size() - 1);
    m_buffer.append(data, join);
    const qsizetype at = m_matcher.indexIn(m_buffer);
    // A delimiter that begins in the kept bytes, or new data short enough to be joined whole, goes
    // to process(). A delimiter that begins in the new bytes is left for feedBody's own search.
    if (join == size || (at >= 0 && at < kept)) {
        m_buffer.append(data + join, size - join);
        return false; // rare: the buffer's own parsing takes it from here
    }
    // The kept bytes are part data; the new bytes are read where they lie.
    m_buffer.truncate(kept);
    const bool stored = m_listener.partData(m_buffer.constData(), kept);
    m_buffer.clear();
    if (!stored) {
        fail(QStringLiteral("the part could not be stored"));
        return false;
    }
    return true;
}

bool MultipartParser::feedBody(const char* data, qsizetype size) {
    const qsizetype at = m_matcher.indexIn(data, size);
    if (at < 0) {
        // Only what could begin a delimiter is kept back, copied.
        const qsizetype safe = std::max<qsizetype>(0, size - (m_delimiter.size() - 1));
        if (safe > 0 && !m_listener.partData(data, safe))
            return fail(QStringLiteral("the part could not be stored"));
        m_buffer.append(data + safe, size - safe);
        return true;
    }
    if (at > 0 && !m_listener.partData(data, at))
        return fail(QStringLiteral("the part could not be stored"));
    m_listener.partEnd();
    // The bytes after the delimiter are copied into the buffer and parsed from AfterDelimiter on.
    const qsizetype rest = at + m_delimiter.size();
    m_buffer.append(data + rest, size - rest);
    m_state = State::AfterDelimiter;
    return process();
}

bool MultipartParser::process() {
    for (;;) {
        switch (m_state) {
        case State::Preamble: {
            const qsizetype at = m_matcher.indexIn(m_buffer);
            if (at < 0) {
                // Keep only what could still begin a delimiter.
                const qsizetype keep = m_delimiter.size() - 1;
                if (m_buffer.size() > keep)
                    m_buffer.remove(0, m_buffer.size() - keep);
                return true;
            }
            m_buffer.remove(0, at + m_delimiter.size());
            m_state = State::AfterDelimiter;
            break;
        }
        case State::AfterDelimiter: {
            qsizetype i = 0;
            // "--" right after a delimiter marks the closing one; whatever follows is epilogue and
            // is dropped.
            if (m_buffer.size() >= 2 && m_buffer.startsWith("--")) {
                m_state = State::Done;
                m_buffer.clear();
                return true;
            }
            while (i < m_buffer.size() && (m_buffer[i] == ' ' || m_buffer[i] == '\t'))
                ++i;
            // At most 128 blanks of transport padding are accepted before the line break.
            if (i > 128)
                return fail(QStringLiteral("padding after a delimiter is too long"));
            // A lone "-", or a line break split across chunks, waits for more data.
            if (m_buffer.size() < i + 2)
                return true;
            if (m_buffer[i] != '\r' || m_buffer[i + 1] != '\n')
                return fail(QStringLiteral("a delimiter is not followed by a line break"));
            m_buffer.remove(0, i + 2);
            m_state = State::Headers;
            break;
        }
        case State::Headers: {
            qsizetype end = -1, skip = 0;
            // A header block that ends at once is empty, and parsePartHeaders refuses it.
            if (m_buffer.startsWith("\r\n")) {
                end = 0;
                skip = 2;
            } else {
                // Only what arrived since the last look is searched, and never past the limit:
                // the limit holds however the block arrives, in pieces or in one.
                const qsizetype from = std::max<qsizetype>(0, m_headersScanned - 3);
                const qsizetype upTo = std::min(m_buffer.size(), kMaxHeaderBlock + 4);
                const qsizetype at = QByteArrayView(m_buffer).first(upTo).indexOf("\r\n\r\n", from);
                m_headersScanned = upTo;
                if (at >= 0) {
                    end = at;
                    skip = 4;
                }
            }
            // A block longer than kMaxHeaderBlock fails whether its end was found or it is still
            // growing.
            if (end > kMaxHeaderBlock || (end < 0 && m_buffer.size() > kMaxHeaderBlock))
                return fail(QStringLiteral("part headers are too long"));
            if (end < 0)
                return true;
            const auto part = parsePartHeaders(m_buffer.left(end));
            if (!part)
                return fail(QStringLiteral("part headers are malformed"));
            m_buffer.remove(0, end + skip);
            m_headersScanned = 0;
            // partBegin cannot refuse a part; a listener that failed inside it reports this
            // through its next partData.
            m_listener.partBegin(*part);
            m_state = State::Body;
            break;
        }
        case State::Body: {
            const qsizetype at = m_matcher.indexIn(m_buffer);
            if (at < 0) {
                // This is the same hold-back as in feedBody: a buffer no longer than the delimiter
                // minus one passes nothing on, since safe is then zero or negative.
                const qsizetype safe = m_buffer.size() - (m_delimiter.size() - 1);
                if (safe > 0) {
                    if (!m_listener.partData(m_buffer.constData(), safe))
                        return fail(QStringLiteral("the part could not be stored"));
                    m_buffer.remove(0, safe);
                }
                return true;
            }
            if (at > 0 && !m_listener.partData(m_buffer.constData(), at))
                return fail(QStringLiteral("the part could not be stored"));
            m_listener.partEnd();
            m_buffer.remove(0, at + m_delimiter.size());
            m_state = State::AfterDelimiter;
            break;
        }
        case State::Done:
            return true;
        case State::Failed:
            return false;
        }
    }
}

// A body that stops before its closing delimiter fails here, even when every part so far was
// complete.
bool MultipartParser::finish() {
    if (m_state == State::Done)
        return true;
    if (m_state == State::Failed)
        return false;
    return fail(QStringLiteral("the body ended before its closing delimiter"));
}

} // namespace net
