#pragma once
#include "cloud/BoxEntry.h"
#include "cloud/CloudResult.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

class BoxSession;
class HttpTransfer;
struct HttpResult;

// A client of the Box Content API for the session's signed-in user, on the shared transfer
// path: folder listings (followed through every page), downloads streamed to a temporary
// file beside the target and moved into place, uploads streamed from the file (through an
// upload session, in parts, when large). An access token the service refuses is renewed once.
// Every completion arrives later on the run loop with a result that keeps why a request
// failed (a full disk reads as a full disk) and the code of the service's table
// (kSuccess or one readableError() words); destroying the client cancels what is in flight
// and nothing of it is reported. Ids from the service reach an address only when they are
// ids (digits), and a listing stops at a page and entry cap.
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

    using FolderDone = std::function<void(const BoxEntry& folder, const CloudResult& result)>;
    using Progress = std::function<void(double fraction)>;
    using Done = std::function<void(const CloudResult& result)>;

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
    bool isBusy() const { return !m_transfers.isEmpty(); }

    // The text for a result code; empty for a code outside the table.
    static QString readableError(int code);
    // The result of a finished request: its code and, on a failure, why in words for the
    // user (the transfer's own reason where the request failed on the way).
    static CloudResult resultFor(const HttpResult& result);
    // What a result says to the user: its reason, or the text of its code.
    static QString messageOf(const CloudResult& result);

    // Entries asked for per listing page (the service gives at most 1000).
    int pageLimit = 1000;
    // Files from this size go up in an upload session.
    qint64 chunkedUploadFrom = 20LL * 1024 * 1024;
    // A listing that asks for more is followed this far at most.
    int maxListingPages = 1000;
    int maxListingEntries = 100000;

    struct Call;

  private:
    struct Listing;
    struct Download;
    struct Upload;
    struct Digests;

    void send(const std::shared_ptr<Call>& call);
    void sendWith(const std::shared_ptr<Call>& call, const QString& token);
    void finished(const std::shared_ptr<Call>& call, HttpTransfer* transfer, const HttpResult& result,
                  const QString& token);
    void later(std::function<void()> fn);
    void listPage(const std::shared_ptr<Listing>& listing);
    void fetchContent(const std::shared_ptr<Download>& download);
    void uploadWhole(const std::shared_ptr<Upload>& upload);
    void startSession(const std::shared_ptr<Upload>& upload);
    void startDigests(const std::shared_ptr<Upload>& upload);
    void uploadPart(const std::shared_ptr<Upload>& upload);
    void sendPart(const std::shared_ptr<Upload>& upload, qint64 offset, qint64 length,
                  const QByteArray& digest);
    void commitSession(const std::shared_ptr<Upload>& upload);
    void uploadDone(const std::shared_ptr<Upload>& upload, const CloudResult& result);
    void reportSent(const std::shared_ptr<Upload>& upload, qint64 sent);

    QPointer<BoxSession> m_session;
    QSet<HttpTransfer*> m_transfers;
    QList<std::weak_ptr<Digests>> m_hashing;
};
