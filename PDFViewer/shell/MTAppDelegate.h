#pragma once
#include "cloud/DropboxSession.h"
#include "foundation/NotificationCenter.h"
#include "pdf/PdfPhoto.h"
#include "shell/DisplayHold.h"
#include "shell/DownloadLink.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Image.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QWidget;
class MTViewController;
class SugarSyncConnector;
class FileDownloadWorker;
namespace pdf {
class PdfViewDocument;
}
namespace widgets {
class ActivityPanel;
class ProgressAlert;
class ProgressBar;
} // namespace widgets
namespace ui {
class ViewController;
class Window;
class NavigationController;
class TableView;
} // namespace ui

// The application delegate and the one shared state object of the process:
// the state of multi-step flows, the recent-files list, the shared displays and
// small services every screen uses.
class MTAppDelegate : public QObject,
                      public ui::ApplicationDelegate,
                      public ui::AlertViewDelegate,
                      public DropboxSessionDelegate,
                      public DropboxNetworkRequestDelegate {
    Q_OBJECT
  public:
    MTAppDelegate();
    ~MTAppDelegate() override;

    // The live state object; every screen reaches it through here.
    static MTAppDelegate* shared();

    // --- Lifecycle ---
    bool applicationDidFinishLaunchingWithOptions(ui::Application& app, const QVariantMap& options) override;
    void applicationDidEnterBackground(ui::Application& app) override;
    void applicationWillEnterForeground(ui::Application& app) override;
    bool applicationOpenURLSourceApplicationAnnotation(ui::Application& app, const QUrl& url,
                                                       const QString& source,
                                                       const QVariant& annotation) override;

    // --- Dropbox session ---
    void intialSetUpForDropBox();
    // The first configuration problem of the Dropbox keys, or an empty text.
    static QString dropboxConfigurationProblem(const QString& key, const QString& secret, const QString& root,
                                               const QStringList& urlSchemes);
    void sessionDidReceiveAuthorizationFailure(DropboxSession* session, const QString& userId) override;
    void sessionDidFailToLink(DropboxSession* session, const QString& message) override;
    void networkRequestStarted() override;
    void networkRequestStopped() override;
    int networkRequestCount() const { return m_networkRequests; }
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) override;

    // --- Recent files ---
    void addRecentFileinArray(const QString& path);
    void synchronizeArray();

    // --- Private folder and passwords ---
    void createPrivateFolder();
    void upgradeThePrivareFolder();
    bool checkHasPassword() const;
    void checkPasscodeLock();
    void openPassCodeWindow();
    // True while the passcode lock covers the screens ("LockShown"/"LockHidden" tell of changes).
    bool isLocked() const;
    // Runs `fn` now when unlocked, else once the lock has gone; dropped when `owner` dies first.
    void whenUnlocked(QObject* owner, std::function<void()> fn);

    // --- Files ---
    // True when the PDF opens without a password; a locked or unreadable file answers false.
    bool isPdfLocked(const QString& path);
    ui::Image setTheFolderImageAnd(const QString& parentPath, const QString& name) const;
    // The icon of a lower-cased extension; a null string means "no extension".
    ui::Image getTheImage(const QString& extension) const;
    void formatTheFileNameLabel(QLabel* label) const;
    void formatDetailFileName(QLabel* label) const;
    QString getTheFormatDate(const QDateTime& date) const;
    // Size in MB; also leaves the modification date in FileDate. 0 when unreadable.
    double getFileSize(const QString& path);
    int getTheNumberOfFilesInFolder(const QString& folder) const;
    void removeThePlistFile(const QString& documentPath) const;
    // Recent-list entries lying under `folder`, removing the saved viewer state of PDFs met on the way.
    QStringList gethelistOfFileFromTheDirectory(const QString& folder) const;
    QImage captureView(QWidget* view) const;

    // --- Shared displays ---
    void showActivityIndicatorAndWithName(QWidget* view, const QString& title);
    void hideActivityIndicator();
    void showProgressView();
    // The busy panel over `view` for one owner: hidden when the hold goes, unless another
    // owner showed it since.
    DisplayHold holdActivityIndicator(QWidget* view, const QString& title);
    // A new progress alert titled `title`, shown for one owner in the same way.
    DisplayHold holdProgressView(const QString& title);
    // The progress alert while `hold` still owns it, else none.
    widgets::ProgressAlert* progressViewOf(const DisplayHold& hold) const;
    void initProgressBar(const QString& text);
    void updateProgressBar(double percent, double totalBytes);

    // --- Download queue ---
    // Starts the entry at `intIndexToDownload` (`link`), or skips it when its file exists.
    void downloadFile(const DownloadLink& link);
    // Appends an entry and starts the queue when it is idle.
    void addDownloadLink(const DownloadLink& link);
    // Removes the entry at `row`; a running one is stopped and what moves into its place runs.
    void cancelDownloadAt(int row);
    // Everything done: empties the queue; else drops the entries after the running one.
    void clearDownloadList();
    // The shared bar for `received` of `expected` bytes (-1: unknown, no percentage).
    void showDownloadProgress(qint64 received, qint64 expected);

    // The same as `Utility::getColor`, for the state object's own use.
    QColor getColor(const QString& hex) const;

    // --- Time and network ---
    static qint64 getMilliseconds();
    bool connectedToNetwork() const;

    // --- Shared state (names as the screens use them) ---
    std::unique_ptr<ui::Window> window;
    std::unique_ptr<ui::NavigationController> navController;
    std::unique_ptr<MTViewController> viewController;
    QStringList arrRecentFile;
    int FolderType = 0;
    QString strFullPath;
    QString strChangeName;
    bool isPasteFolder = false;
    int DocumentType = 0;
    int PasteFile = 0;
    QStringList arrCopyPathWithName;
    bool isSuccuessFullyCopied = false;
    int cloundFileType = 0;
    QStringList arrSelectedFiles;
    QString strUploadFile;
    std::unique_ptr<SugarSyncConnector> sugarSyncClient;
    QList<DownloadLink> arrDownloadLink;
    int intIndexToDownload = 0;
    bool isDownLoadRunning = false;
    QPointer<ui::TableView> tblViewRef;
    QPointer<FileDownloadWorker> asyncObj;
    std::unique_ptr<widgets::ProgressBar> progressBarDownloadPDF;
    QPointer<QLabel> lbProgress;
    std::unique_ptr<widgets::ProgressAlert> altProgress;
    std::unique_ptr<widgets::ActivityPanel> activityIndicator;
    QList<pdf::PdfPhoto> arrPDFimage;
    bool isLandscape = false;
    bool isFullScreen = false;
    QDateTime FileDate;
    bool isFolderLocked = false;
    bool normalMode = false;
    bool isMTViewController = false;
    QString relinkUserId;
    std::unique_ptr<pdf::PdfViewDocument> myDocumentRef;

    // Recorded device flags (no effect on the desktop).
    bool idleTimerDisabled = false;
    bool receivesRemoteControlEvents = false;
    // The list object that runs the iCloud check; its view never loads.
    std::unique_ptr<MTViewController> iCloudCheckList;
    // The URL types the Dropbox check reads (the application's declared schemes).
    QStringList urlSchemes;

  private:
    // The launch's stages, in the order applicationDidFinishLaunchingWithOptions runs them.
    void restoreState();
    void makeWindow();
    void startICloudCheck();
    void makeSharedDisplays();
    void firstOrLaterLaunch();
    void showRootList();
    void guardAndConnect();

    void downloadFinished(FileDownloadWorker* worker);
    void startDownloadAtIndex();
    void refreshDownloadDisplays();
    void applyTheme();
    void installRotationRule();
    void lockEnded();
    // A hold of the display whose current owner `owner` names; `hide` runs when it goes while current.
    DisplayHold holdDisplay(const void* MTAppDelegate::*owner, void (*hide)(MTAppDelegate&));
    const void* m_busyOwner = nullptr;
    const void* m_progressOwner = nullptr;
    QPointer<ui::AlertView> m_relinkAlert;
    QPointer<ui::ViewController> m_lock;
    int m_networkRequests = 0;
    fnd::ObserverToken m_iCloudGathered;
};
