#pragma once
#include "cloud/DropboxEntry.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

class DropboxSession;
struct DropboxCredentials;
class DropboxClient;
class HttpTransfer;
struct HttpResult;

// What a client reports, always later on the run loop, never after the client has gone.
class DropboxClientDelegate {
  public:
    virtual ~DropboxClientDelegate() = default;
    virtual void clientLoadedMetadata(DropboxClient*, const DropboxEntry&) {}
    virtual void clientLoadMetadataFailed(DropboxClient*, const DropboxError&) {}
    virtual void clientLoadProgress(DropboxClient*, double, const QString& /*destinationPath*/) {}
    virtual void clientLoadedFile(DropboxClient*, const QString& /*destinationPath*/) {}
    virtual void clientLoadFileFailed(DropboxClient*, const DropboxError&) {}
    virtual void clientUploadProgress(DropboxClient*, double, const QString& /*remotePath*/,
                                      const QString& /*sourcePath*/) {}
    virtual void clientUploadedFile(DropboxClient*, const QString& /*remotePath*/,
                                    const QString& /*sourcePath*/, const DropboxEntry&) {}
    virtual void clientUploadFileFailed(DropboxClient*, const DropboxError&) {}
};

// A client of the service's HTTP API bound to a session and its first linked account:
// folder listings (followed through every page, up to a cap), downloads streamed to a
// temporary file beside the target and moved into place once the answers' own lengths say
// the file is whole, uploads streamed from the file (in sessions of chunks when large). An expired access
// token is renewed once; a refused account is reported to the session. Destroying the client cancels what is
// in flight.
class DropboxClient : public QObject {
    Q_OBJECT
  public:
    explicit DropboxClient(DropboxSession* session, QObject* parent = nullptr);
    ~DropboxClient() override;

    void setDelegate(DropboxClientDelegate* delegate) { m_delegate = delegate; }

    // `path` "/" or empty is the root.
    void loadMetadata(const QString& path);
    // Writes the file at `path` to `destinationPath`; an existing file there is replaced
    // only once the whole file has arrived, a folder there never.
    void loadFile(const QString& path, const QString& destinationPath);
    // Uploads `sourcePath` as `filename` into the folder `toPath`. Without a parent
    // revision a new file is made (renamed by the service on a clash).
    void uploadFile(const QString& filename, const QString& toPath, const QString& parentRev,
                    const QString& sourcePath);
    void cancelAll();
    bool isBusy() const { return !m_transfers.isEmpty(); }

    // Files above this size go up in an upload session, in chunks of `uploadChunkSize`
    // (each streamed from the file).
    qint64 singleUploadLimit = 150LL * 1024 * 1024;
    qint64 uploadChunkSize = 128LL * 1024 * 1024;
    // Downloads come in ranges of this size, all of the revision the first came from.
    qint64 downloadPieceSize = 256LL * 1024 * 1024;
    // A listing that asks for more is followed this far at most.
    int maxListingPages = 1000;
    int maxListingEntries = 100000;

    // The JSON of a Dropbox-API-Arg header: one line, every non-ASCII character escaped.
    static QByteArray headerArg(const class QJsonObject& arg);
    // "" for the root, else "/a/b" without a trailing slash.
    static QString apiPath(const QString& path);

    struct Call;

  private:
    struct Listing;
    struct Download;
    struct Upload;

    void send(const std::shared_ptr<Call>& call);
    void sendWith(const std::shared_ptr<Call>& call, const DropboxCredentials& credentials);
    // Reports a call's failure later on the run loop.
    void fail(const std::shared_ptr<Call>& call, const QString& reason);
    void finished(const std::shared_ptr<Call>& call, HttpTransfer* transfer, const HttpResult& result);
    void listPage(const std::shared_ptr<Listing>& listing, const QString& cursor, bool restarted);
    void uploadStep(const std::shared_ptr<Upload>& upload);
    void loadPiece(const std::shared_ptr<Download>& download);
    void downloadDone(const std::shared_ptr<Download>& download, const DropboxError* error);

    QPointer<DropboxSession> m_session;
    DropboxClientDelegate* m_delegate = nullptr;
    QSet<HttpTransfer*> m_transfers;
};
