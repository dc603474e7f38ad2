#pragma once
#include "cloud/BoxEntry.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

class BoxSession;
class QNetworkReply;
class QNetworkRequest;

// A client of the Box Content API for the session's signed-in user: folder listings
// (followed through every page), downloads streamed to a temporary file beside the target
// and moved into place, uploads streamed from the file (through an upload session, in
// parts, when large). An access token the service refuses is renewed once. Every
// completion arrives later on the run loop with a result code (kSuccess or one of the
// codes readableError() words); destroying the client cancels what is in flight and
// nothing of it is reported.
class BoxClient : public QObject {
    Q_OBJECT
  public:
    enum Code {
        kUnknown = 0,
        kSuccess = 1,
        kNotLoggedIn = 2,
        kNoPermission = 3,
        kInvalidName = 4,
        kDiskError = 6,
        kUnknownFolder = 8,
        kCancelled = 9,
        kServerProblem = 11,
    };

    explicit BoxClient(BoxSession* session, QObject* parent = nullptr);
    ~BoxClient() override;

    using FolderDone = std::function<void(const BoxEntry& folder, int code)>;
    using Progress = std::function<void(double fraction)>;
    using Done = std::function<void(int code)>;

    // The folder with its entries (folders and files, the service's order).
    void loadFolder(const QString& folderId, FolderDone done);
    // Writes the file to `localPath`; an existing file there is replaced only once the
    // whole file has arrived, a folder there never.
    void download(const QString& fileId, const QString& localPath, Progress progress, Done done);
    // Uploads the file at `sourcePath` as `name` into the folder. `contentType` is the
    // extension as the caller has it; the service takes every file as bytes.
    void upload(const QString& folderId, const QString& sourcePath, const QString& name,
                const QString& contentType, Done done, Progress progress = {});
    void cancelAll();
    bool isBusy() const { return !m_replies.isEmpty(); }

    // The text for a result code; empty for a code outside the table.
    static QString readableError(int code);

    // Entries asked for per listing page (the service gives at most 1000).
    int pageLimit = 1000;
    // Files from this size go up in an upload session.
    qint64 chunkedUploadFrom = 20LL * 1024 * 1024;

    struct Call;

  private:
    struct Listing;
    struct Download;
    struct Upload;

    void send(const std::shared_ptr<Call>& call);
    void sendWith(const std::shared_ptr<Call>& call, const QString& token);
    void finished(const std::shared_ptr<Call>& call, QNetworkReply* reply, const QString& token);
    void later(std::function<void()> fn);
    void listPage(const std::shared_ptr<Listing>& listing);
    void fetchContent(const std::shared_ptr<Download>& download, const QUrl& location);
    void downloadDone(const std::shared_ptr<Download>& download, int code);
    void uploadWhole(const std::shared_ptr<Upload>& upload);
    void startSession(const std::shared_ptr<Upload>& upload);
    void uploadPart(const std::shared_ptr<Upload>& upload);
    void commitSession(const std::shared_ptr<Upload>& upload);
    void uploadDone(const std::shared_ptr<Upload>& upload, int code);
    QNetworkReply* track(QNetworkReply* reply);

    QPointer<BoxSession> m_session;
    QSet<QNetworkReply*> m_replies;
};
