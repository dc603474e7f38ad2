#pragma once
#include "net/BackgroundFileWriter.h"
#include "net/MultipartParser.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace net {

// Reads a request body as form parameters while it arrives. A multipart file part is
// written to a new file named by a UUID in the temporary folder, on a thread of its own
// (BackgroundFileWriter), so the caller never waits on the disk; its path becomes
// the parameter "tmpfilename" and the file name the browser sent (cut after the last "\")
// becomes the parameter of the part's field name. The temporary file is removed with this
// object, and at once on any failure, unless someone moved it away.
class FormBody : private MultipartListener {
  public:
    enum class Outcome { Complete, Malformed, TooLarge, StorageFailed };
    static inline const QString kTemporaryFileParameter = QStringLiteral("tmpfilename");

    FormBody(const QByteArray& contentType, const QString& temporaryFolder, qint64 maxBytes);
    ~FormBody() override;
    FormBody(const FormBody&) = delete;
    FormBody& operator=(const FormBody&) = delete;

    // Asked before file data is written, with the bytes about to be written; false stops
    // the upload as StorageFailed (the disk would fill).
    void setRoomCheck(std::function<bool(qint64 bytes)> check) { m_roomCheck = std::move(check); }

    // False once the body cannot be accepted; the rest of it is then ignored.
    bool feed(const char* data, qsizetype size);
    // Waits for the file's last bytes (none are left when the caller waited for the
    // wake-up below), except after a failure, when the file is given up at once.
    Outcome finish();

    // Called on the writer's thread when a wait asked for below is over; it must only post.
    void setWakeUp(std::function<void()> wakeUp) { m_wakeUp = std::move(wakeUp); }
    // More file data is waiting for the disk than should be held: the caller should stop
    // reading. True when it should, and a wake-up will come once there is room.
    bool wakeWhenRoom();
    // The body has ended: true when the caller should wait for the wake-up before finish(),
    // which then returns at once.
    bool wakeWhenWritten();

    // Whether file parts may be written to disk (a multipart body).
    bool writesFiles() const { return m_kind == Kind::Multipart; }
    const QHash<QString, QString>& parameters() const { return m_parameters; }
    QString temporaryFile() const { return m_tempPath; }
    qint64 received() const { return m_received; }

    static QHash<QString, QString> parseUrlEncoded(const QByteArray& body);

  private:
    enum class Kind { Multipart, UrlEncoded, Other };

    void partBegin(const MultipartPart& part) override;
    bool partData(const char* data, qsizetype size) override;
    void partEnd() override;

    bool writeFileData(const char* data, qsizetype size);

    // Text fields are kept in memory: their names and values together stay below this.
    static constexpr qsizetype kMaxFieldBytes = 64 * 1024;
    // Free space is looked at again after this much file data.
    static constexpr qint64 kRoomCheckInterval = 4 * 1024 * 1024;

    Kind m_kind = Kind::Other;
    std::unique_ptr<MultipartParser> m_parser;
    QString m_temporaryFolder;
    qint64 m_maxBytes;
    qint64 m_received = 0;
    std::optional<Outcome> m_failure;
    QHash<QString, QString> m_parameters;
    QByteArray m_urlEncoded;
    qsizetype m_fieldBytes = 0;
    std::function<bool(qint64)> m_roomCheck;
    qint64 m_uncheckedBytes = kRoomCheckInterval; // the first write is checked

    // The part being read.
    QString m_partName;
    QByteArray m_fieldValue;
    bool m_partIsFile = false;
    bool m_partIgnored = false;
    std::unique_ptr<BackgroundFileWriter> m_writer;
    std::function<void()> m_wakeUp;
    QString m_tempPath;
};

} // namespace net
