#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace net {

using WebHeaders = QList<QPair<QByteArray, QByteArray>>;

// A file answer: opens the file at once and decides the status from it and the request's
// Range header: 200 with the whole file, 206 with one range, 416 for a range past the end,
// 404 for a missing, unreadable, non-regular or empty file. Several ranges get the whole
// file. The open descriptor is handed to the server, which sends it with sendfile.
class WebFileResponse {
  public:
    struct ByteRange {
        qint64 first = 0;
        qint64 last = 0; // inclusive
    };
    // nullopt: no usable single range (serve everything). `unsatisfiable` is set for a
    // well-formed range that lies wholly past the end.
    static std::optional<ByteRange> parseRange(const QByteArray& header, qint64 size,
                                               bool* unsatisfiable = nullptr);
    static QByteArray contentTypeFor(const QString& path);

    WebFileResponse(const QString& path, const QByteArray& rangeHeader, WebHeaders extraHeaders = {});
    ~WebFileResponse();
    WebFileResponse(WebFileResponse&& other) noexcept;
    WebFileResponse& operator=(WebFileResponse&&) = delete;
    WebFileResponse(const WebFileResponse&) = delete;

    int status() const { return m_status; }
    qint64 offset() const { return m_offset; }
    qint64 length() const { return m_length; }
    qint64 fileSize() const { return m_size; }
    const WebHeaders& headers() const { return m_headers; }
    // Gives up the descriptor (the caller closes it); -1 when there is nothing to send.
    int takeDescriptor();

  private:
    int m_fd = -1;
    int m_status = 404;
    qint64 m_size = 0;
    qint64 m_offset = 0;
    qint64 m_length = 0;
    WebHeaders m_headers;
};

} // namespace net
