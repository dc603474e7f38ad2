#pragma once
#include "ftp/FtpCredentials.h"
#include "ftp/FtpWriteStream.h"

#include <QFile>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>

namespace ftp {

// Uploads local files one after the other into one server folder. Each file is read
// straight from the library (no copy first, so progress moves from the first byte) and
// sent from a 32,768-byte buffer. A file that cannot be read or sent is passed over; the
// run goes on with the next.
class FtpUploadRun : public QObject, private FtpStreamDelegate {
    Q_OBJECT
  public:
    static const QString StreamOpenError;   // "Stream open error"
    static const QString FileReadError;     // "File read error"
    static const QString NetworkWriteError; // "Network write error"
    static const QString InvalidUrl;        // "Invalid Url"
    static constexpr qint64 kBufferSize = 32768;

    explicit FtpUploadRun(const FtpCredentials& credentials, QObject* parent = nullptr);
    ~FtpUploadRun() override;

    void start(const QStringList& localPaths, const QUrl& folderUrl);
    // Stops at once; the open upload is abandoned, its copy removed, no hook called.
    void cancel();
    bool isRunning() const { return m_running; }
    // Whether an upload stream is open.
    bool isUploadStreamOpen() const { return m_networkOutputStream != nullptr; }

    std::function<void(int index, const QString& name)> onFileStarted;
    // Bytes handed to the server so far, against the file's size.
    std::function<void(qint64 sent, qint64 size)> onProgress;
    // `reason` says why a file failed, in words.
    std::function<void(int index, const QString& status, const QString& reason)> onFileFinished;
    std::function<void()> onFinished;

  private:
    void startUploading(int index);
    void stopSendWithStatus(const QString& status, const QString& reason = {});
    void closeFile();
    void streamHandleEvent(FtpStream& stream, StreamEvent event) override;
    void sendMore();

    FtpCredentials m_credentials;
    QStringList m_files;
    QUrl m_folder;
    bool m_running = false;
    quint64 m_generation = 0;
    int m_count = 0;
    qint64 m_length = 0;
    qint64 m_dataLength = 0;
    std::array<char, kBufferSize> m_buffer{};
    qint64 m_bufferOffset = 0;
    qint64 m_bufferLimit = 0;
    bool m_atEnd = false;
    QFile m_fileStream;
    std::unique_ptr<FtpWriteStream> m_networkOutputStream;
};

} // namespace ftp
