/*
 * Collects a request body as form parameters. The constructor picks the body kind from the
 * Content-Type. feed() counts each chunk and routes it: url-encoded text goes into a bounded
 * buffer, and multipart goes through MultipartParser, whose callbacks land in partBegin, partData
 * and partEnd. finish() turns what was gathered into parameters. The first failure is kept in
 * m_failure, and every later feed returns false. A file part is handed to a BackgroundFileWriter,
 * whose wake-ups let the caller pause reading and avoid waiting in finish().
 */
#include "net/FormBody.h"

#include "net/HeaderSyntax.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace net {

FormBody::FormBody(const QByteArray& contentType, const QString& temporaryFolder, qint64 maxBytes)
    : m_temporaryFolder(temporaryFolder), m_maxBytes(maxBytes) {
    const auto value = HeaderSyntax::parseValue(contentType);
    const QString token = value ? value->token : QString();
    if (token == QLatin1String("multipart/form-data")) {
        m_kind = Kind::Multipart;
        // A multipart type without a usable boundary fails at once, so the first feed already
        // returns false.
        if (const auto boundary = MultipartParser::boundaryFromContentType(contentType))
            m_parser = std::make_unique<MultipartParser>(*boundary, static_cast<MultipartListener&>(*this));
        else
            m_failure = Outcome::Malformed;
    } else if (token == QLatin1String("application/x-www-form-urlencoded")) {
        m_kind = Kind::UrlEncoded;
    }
}

FormBody::~FormBody() {
    m_writer.reset(); // gives up without waiting
    // A path still set names a file this object created with O_EXCL; finish() clears it after
    // removing the file on failure.
    if (!m_tempPath.isEmpty())
        ::unlink(QFile::encodeName(m_tempPath).constData());
}

bool FormBody::feed(const char* data, qsizetype size) {
    if (m_failure)
        return false;
    // Every byte counts toward maxBytes whatever the kind, so even a body that is not a form is
    // bounded.
    m_received += size;
    if (m_received > m_maxBytes) {
        m_failure = Outcome::TooLarge;
        return false;
    }
    switch (m_kind) {
    case Kind::Multipart:
        // A listener callback may already have recorded TooLarge or StorageFailed; only a parser
        // failure with nothing recorded becomes Malformed.
        if (!m_parser->feed(data, size) && !m_failure)
            m_failure = Outcome::Malformed;
        break;
    case Kind::UrlEncoded:
        // The whole url-encoded body stays in memory under kMaxFieldBytes: with 60 KiB held, an 8
        // KiB chunk makes 68 KiB, over 64 KiB, and fails as TooLarge.
        if (m_urlEncoded.size() + size > kMaxFieldBytes)
            m_failure = Outcome::TooLarge;
        else
            m_urlEncoded.append(data, size);
        break;
    case Kind::Other:
        break; // not a form: nothing to keep
    }
    return !m_failure;
}

FormBody::Outcome FormBody::finish() {
    if (!m_failure) {
        if (m_kind == Kind::Multipart && !m_parser->finish())
            m_failure = Outcome::Malformed;
        else if (m_kind == Kind::UrlEncoded) {
            QHash<QString, QString> fields = parseUrlEncoded(m_urlEncoded);
            // The temporary-file parameter is set only by the server, so a url-encoded body cannot
            // name a path.
            fields.remove(kTemporaryFileParameter);
            m_parameters.insert(fields);
        }
    }
    if (m_writer) {
        // The writer is waited on only after success; after a failure, reset() abandons it at
        // once.
        if (!m_failure && !m_writer->finish())
            m_failure = Outcome::StorageFailed;
        m_writer.reset();
    }
    // On any failure the partial file and its parameter are both dropped, so no caller gets a path
    // to incomplete data.
    if (m_failure && !m_tempPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_tempPath).constData());
        m_tempPath.clear();
        m_parameters.remove(kTemporaryFileParameter);
    }
    return m_failure.value_or(Outcome::Complete);
}

bool FormBody::wakeWhenRoom() {
    return m_writer && !m_failure && m_writer->isBacklogged() && m_writer->wakeWhenRoom();
}

bool FormBody::wakeWhenWritten() {
    return m_writer && !m_failure && m_writer->wakeWhenWritten();
}

QHash<QString, QString> FormBody::parseUrlEncoded(const QByteArray& body) {
    QHash<QString, QString> out;
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        // Plus becomes a space before percent-decoding, so "%2B" still yields "+". For example,
        // "a=1+2%2B3&&b" gives a = "1 2+3" and b with a null value; the empty pair is skipped, and
        // a repeated name keeps its last value.
        auto decode = [](QByteArray s) { return QUrl::fromPercentEncoding(s.replace('+', ' ')); };
        out.insert(decode(pair.left(eq < 0 ? pair.size() : eq)),
                   eq < 0 ? QString() : decode(pair.mid(eq + 1)));
    }
    return out;
}

void FormBody::partBegin(const MultipartPart& part) {
    m_partName = part.name;
    m_fieldValue.clear();
    m_partIsFile = part.fileName.has_value();
    // Names of file parts and text parts count toward the same limit as text values.
    m_fieldBytes += part.name.size();
    if (m_fieldBytes > kMaxFieldBytes) {
        m_failure = Outcome::TooLarge;
        return;
    }
    // Only the first file part is kept: one upload per request. The temporary file's
    // parameter is the server's alone; a peer never names a path.
    m_partIgnored = (m_partIsFile && !m_tempPath.isEmpty()) || m_partName == kTemporaryFileParameter;
    if (!m_partIsFile || m_partIgnored)
        return;
    QString name = *part.fileName;
    // Cutting after the last backslash drops a Windows path, so "C:\dir\a.txt" becomes "a.txt";
    // without a backslash, lastIndexOf gives -1 and the whole name stays.
    name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
    m_parameters.insert(m_partName, name);
    m_tempPath = QDir(m_temporaryFolder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // O_EXCL refuses an existing path, so the file is always newly created, with permissions for
    // this user only.
    const int fd =
        ::open(QFile::encodeName(m_tempPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // The path is cleared so that neither finish() nor the destructor unlinks a file this
        // object did not create.
        m_tempPath.clear();
        m_failure = Outcome::StorageFailed;
        return;
    }
    m_writer = std::make_unique<BackgroundFileWriter>(fd);
    m_writer->setWakeUp(m_wakeUp);
    m_parameters.insert(kTemporaryFileParameter, m_tempPath);
}

bool FormBody::partData(const char* data, qsizetype size) {
    if (m_failure)
        return false;
    if (m_partIgnored)
        return true;
    if (!m_partIsFile) {
        if (m_fieldBytes + size > kMaxFieldBytes) {
            m_failure = Outcome::TooLarge;
            return false;
        }
        m_fieldBytes += size;
        m_fieldValue.append(data, size);
        return true;
    }
    return writeFileData(data, size);
}

bool FormBody::writeFileData(const char* data, qsizetype size) {
    // m_uncheckedBytes starts at kRoomCheckInterval, so the first chunk is always checked: a 16
    // KiB first chunk asks the room check for 4 MiB plus 16 KiB. After that, the check comes each
    // time another 4 MiB has been passed in.
    m_uncheckedBytes += size;
    if (m_roomCheck && m_uncheckedBytes >= kRoomCheckInterval) {
        if (!m_roomCheck(m_uncheckedBytes)) {
            m_failure = Outcome::StorageFailed;
            return false;
        }
        m_uncheckedBytes = 0;
    }
    if (!m_writer->append(data, size)) {
        m_failure = Outcome::StorageFailed;
        return false;
    }
    return true;
}

void FormBody::partEnd() {
    // Text values are stored only when their part ends, so a repeated field name keeps the value
    // of its last part.
    if (!m_partIsFile && !m_partIgnored)
        m_parameters.insert(m_partName, QString::fromUtf8(m_fieldValue));
    m_partIsFile = false;
    m_partIgnored = false;
}

} // namespace net
