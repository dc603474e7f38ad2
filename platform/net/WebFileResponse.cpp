/*
 * Prepares a file answer that is sent by descriptor. The constructor opens and checks the file.
 * parseRange then turns a single Range header into an inclusive byte range clamped to the file
 * size. From that come the status, offset, length and the Accept-Ranges, Content-Type and
 * Content-Range headers. contentTypeFor picks the type from the extension. The object owns the
 * descriptor until takeDescriptor hands it out, and the move constructor transfers it so only one
 * instance closes it.
 */
#include "net/WebFileResponse.h"

#include <QFile>
#include <QHash>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace net {
namespace {

std::optional<qint64> parseNumber(const QByteArray& text) {
    // Accepts only plain decimal digits, at most 18 of them, so toLongLong cannot overflow a
    // qint64; signs, spaces and empty text give nullopt.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    return text.toLongLong();
}

} // namespace

std::optional<WebFileResponse::ByteRange> WebFileResponse::parseRange(const QByteArray& header, qint64 size,
                                                                      bool* unsatisfiable) {
    if (unsatisfiable)
        *unsatisfiable = false;
    // With size 1000, "bytes=100-199" gives 100..199, "bytes=900-" gives 900..999, "bytes=-300"
    // gives 700..999, "bytes=500-5000" is clamped to 500..999, and "bytes=1000-" is unsatisfiable.
    const QByteArray h = header.trimmed();
    if (!h.startsWith("bytes="))
        return std::nullopt;
    const QByteArray set = h.mid(6).trimmed();
    // A list of ranges is not served in parts; nullopt makes the caller send the whole file with
    // 200.
    if (set.contains(','))
        return std::nullopt;
    const qsizetype dash = set.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    const QByteArray a = set.left(dash).trimmed(), b = set.mid(dash + 1).trimmed();
    ByteRange r;
    if (a.isEmpty()) {
        const auto suffix = parseNumber(b);
        if (!suffix)
            return std::nullopt;
        // A zero-length suffix, or any suffix of an empty file, asks for no bytes and so cannot be
        // satisfied.
        if (*suffix == 0 || size == 0) {
            if (unsatisfiable)
                *unsatisfiable = true;
            return std::nullopt;
        }
        // A suffix longer than the file starts at byte 0; "-5000" on 1000 bytes gives 0..999.
        r.first = qMax<qint64>(0, size - *suffix);
        r.last = size - 1;
        return r;
    }
    const auto first = parseNumber(a);
    if (!first)
        return std::nullopt;
    const std::optional<qint64> last =
        b.isEmpty() ? std::optional<qint64>(qMax(*first, size - 1)) : parseNumber(b);
    // A reversed range such as "500-100" is treated as malformed and ignored, not as
    // unsatisfiable.
    if (!last || *last < *first)
        return std::nullopt;
    if (*first >= size) {
        if (unsatisfiable)
            *unsatisfiable = true;
        return std::nullopt;
    }
    r.first = *first;
    r.last = qMin(*last, size - 1);
    return r;
}

QByteArray WebFileResponse::contentTypeFor(const QString& path) {
    static const QHash<QString, QByteArray> types = {
        {QStringLiteral("html"), "text/html; charset=utf-8"},
        {QStringLiteral("htm"), "text/html; charset=utf-8"},
        {QStringLiteral("css"), "text/css; charset=utf-8"},
        {QStringLiteral("js"), "text/javascript; charset=utf-8"},
        {QStringLiteral("json"), "application/json"},
        {QStringLiteral("txt"), "text/plain; charset=utf-8"},
        {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("ico"), "image/x-icon"},
        {QStringLiteral("pdf"), "application/pdf"},
        {QStringLiteral("zip"), "application/zip"},
    };
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // The extension counts only when the last dot lies past the last slash and does not start the
    // file name, so "dir.v2/readme" and ".bashrc" get application/octet-stream. The lookup ignores
    // case.
    if (dot <= slash + 1)
        return "application/octet-stream";
    return types.value(path.mid(dot + 1).toLower(), "application/octet-stream");
}

WebFileResponse::WebFileResponse(const QString& path, const QByteArray& rangeHeader, WebHeaders extraHeaders)
    : m_headers(std::move(extraHeaders)) {
    // O_CLOEXEC keeps the descriptor out of any child process started later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    // Directories, devices and empty files are refused here, leaving m_fd at -1 and the default
    // status 404.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_size = st.st_size;
    m_headers.emplaceBack("Accept-Ranges", "bytes");
    m_headers.emplaceBack("Content-Type", contentTypeFor(path));
    bool unsatisfiable = false;
    // An absent Range header skips parsing, and an unparseable one also yields nullopt, so both
    // serve the whole file.
    const auto range = rangeHeader.isEmpty() ? std::nullopt : parseRange(rangeHeader, m_size, &unsatisfiable);
    if (unsatisfiable) {
        ::close(m_fd);
        m_fd = -1;
        m_status = 416;
        m_headers.emplaceBack("Content-Range", "bytes */" + QByteArray::number(m_size));
        return;
    }
    if (range) {
        m_status = 206;
        m_offset = range->first;
        // Bounds are inclusive: 100..199 gives length 100 and the header "bytes 100-199/1000".
        m_length = range->last - range->first + 1;
        m_headers.emplaceBack("Content-Range", "bytes " + QByteArray::number(range->first) + '-' +
                                                   QByteArray::number(range->last) + '/' +
                                                   QByteArray::number(m_size));
        return;
    }
    m_status = 200;
    m_length = m_size;
}

WebFileResponse::~WebFileResponse() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// The moved-from object is left with -1 so its destructor does not close the descriptor now owned
// here.
WebFileResponse::WebFileResponse(WebFileResponse&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_status(other.m_status), m_size(other.m_size),
      m_offset(other.m_offset), m_length(other.m_length), m_headers(std::move(other.m_headers)) {}

int WebFileResponse::takeDescriptor() {
    return std::exchange(m_fd, -1);
}

} // namespace net
