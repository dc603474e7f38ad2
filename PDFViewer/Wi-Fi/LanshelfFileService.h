#pragma once
#include "WebFileResourceDelegate.h"
#include "net/EmbeddedWebServer.h"
#include "net/WebRequestHandler.h"

#include <QObject>
#include <QStringList>

// The Wi-Fi transfer's working part, without the screen: the entry list of Documents, the
// web server with the file API under "/files" and the page from the resources, and the
// address line. The screen owns one, starts it when it appears and stops it when it goes.
class LanshelfFileService : public QObject, public WebFileResourceDelegate, public net::WebRequestHandler {
    Q_OBJECT
  public:
    static constexpr const char* kServiceType = "_http._tcp.";
    static constexpr const char* kServiceName = "Lanshelf";
    // 8080, or $PAGEWICK_WIFI_PORT when set (tests and manual checks).
    static quint16 defaultPort();
    // "http://<host>:<port>", or "HTTP:// not reachable" without a host.
    static QString addressLine(const QString& host, quint16 port);

    // Builds the entry list, prepares the page folder and configures the server.
    explicit LanshelfFileService(QObject* parent = nullptr);
    explicit LanshelfFileService(quint16 port, QObject* parent = nullptr);
    ~LanshelfFileService() override;

    net::EmbeddedWebServer& server() { return m_server; }

    // Starts serving; a failure is logged and answered false, with its reason kept.
    bool start();
    // Why the last start failed, for the user; empty after a successful start.
    QString startError() const { return m_startError; }
    // Where uploads are written while they arrive: the home's tmp folder, on the same file
    // system as Documents, so the final step is a rename.
    static QString uploadFolder();
    void stop();
    bool isRunning() const { return m_server.isRunning(); }
    // The address line for this machine's preferred interface and the server's port.
    QString addressLine() const;

    // Entry list: paths relative to Documents in walk order, without "iCloud" itself and
    // without the private folder and what is below it.
    void loadFileList();
    const QStringList& fileList() const { return m_fileList; }

    // The delegate the requests are answered for; this service unless changed, cleared
    // when the owner goes away (requests then get 404 or 503).
    void setFileResourceDelegate(WebFileResourceDelegate* delegate) { m_delegate = delegate; }
    WebFileResourceDelegate* fileResourceDelegate() const { return m_delegate; }

    // WebFileResourceDelegate
    int numberOfFiles() override;
    QString fileNameAtIndex(int index) override;
    QString filePathForFileName(const QString& name) override;
    bool isFolderAtIndex(int index) override;
    bool respondsToNewFileDidUploadInTempPath() const override { return true; }
    WebUploadOutcome newFileDidUploadInTempPath(const QString& fileName, const QString& tempPath) override;
    bool respondsToFileShouldDelete() const override { return true; }
    void fileShouldDelete(const QString& name) override;
    // The library's own folders ("Recents", "Backup", "Imported Docs") and the private folder.
    bool isProtectedName(const QString& name) override;

    // net::WebRequestHandler
    bool canHandle(const net::WebConnection& request) const override;
    void handle(net::WebConnection& request) override;

  private:
    // <home>/tmp/docroot: a link to the page copied out of the resources.
    QString prepareDocumentRoot();

    net::EmbeddedWebServer m_server;
    QStringList m_fileList;
    WebFileResourceDelegate* m_delegate = this;
    QString m_startError;
};
