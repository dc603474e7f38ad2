#pragma once
#include <QByteArray>
#include <QByteArrayMatcher>
#include <QString>
#include <optional>

namespace net {

// What the headers of one part say.
struct MultipartPart {
    QString name;                    // the form field name
    std::optional<QString> fileName; // set for a file part (may be empty)
    QString contentType;
};

// Receives the parts of a multipart body as they are found.
class MultipartListener {
  public:
    virtual ~MultipartListener() = default;
    virtual void partBegin(const MultipartPart& part) = 0;
    // Returns false to stop parsing (for example when the data cannot be stored).
    virtual bool partData(const char* data, qsizetype size) = 0;
    virtual void partEnd() = 0;
};

// Streaming parser for multipart/form-data. The boundary is found by literal search,
// so input never changes a pattern; part headers are read with regular expressions.
// Memory stays bounded: at most one header block and one delimiter length are held.
class MultipartParser {
  public:
    enum class State { Preamble, AfterDelimiter, Headers, Body, Done, Failed };

    // The boundary from a Content-Type value, or nullopt when it is missing or invalid.
    static std::optional<QByteArray> boundaryFromContentType(const QByteArray& contentType);
    // RFC 2046: 1 to 70 characters from its set, not ending in a space.
    static bool isValidBoundary(const QByteArray& boundary);
    // Parses one header block ("Name: value" lines); nullopt when malformed.
    static std::optional<MultipartPart> parsePartHeaders(const QByteArray& block);

    MultipartParser(const QByteArray& boundary, MultipartListener& listener);

    // Feeds the next piece of the body; false once the body is malformed or the listener stopped.
    bool feed(const char* data, qsizetype size);
    // The body ended; true when it was complete (closing delimiter seen).
    bool finish();

    State state() const { return m_state; }
    QString error() const { return m_error; }

  private:
    bool process();
    // A part's data is read in place rather than copied into the buffer first.
    bool joinKeptTail(const char* data, qsizetype size);
    bool feedBody(const char* data, qsizetype size);
    bool fail(const QString& why);

    static constexpr qsizetype kMaxHeaderBlock = 16 * 1024;

    QByteArray m_delimiter; // "\r\n--" + boundary
    QByteArrayMatcher m_matcher;
    MultipartListener& m_listener;
    QByteArray m_buffer;
    qsizetype m_headersScanned = 0; // bytes of a header block already searched for its end
    State m_state = State::Preamble;
    QString m_error;
};

} // namespace net
