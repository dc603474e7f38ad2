#pragma once
#include "FTP/FtpFolderScreen.h"
#include "ftp/FtpEntry.h"
#include "ftp/FtpListingReader.h"
#include "ftp/FtpTransferRun.h"
#include "shared/AddnewFolderDelegate.h"
#include "ui/AlertView.h"
#include "ui/PullToRefreshHeader.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QUrl>

class MTAppDelegate;
namespace ui {
class BarButtonItem;
class Toolbar;
} // namespace ui

// The FTP browser: one folder of the configured server per screen, in two sections
// (folders, then files) in the server's order. Lists its folder 0.5 s after it loads and
// on a pull; a folder tap opens the folder on a new screen, a file tap asks whether to
// download it; Edit and Select All pick entries for the toolbar's transfers.
class ListController : public FtpFolderScreen,
                       public ui::PullToRefreshHeaderDelegate,
                       public ui::AlertViewDelegate,
                       public AddnewFolderDelegate {
    Q_OBJECT
  public:
    // What the open stream is for (`networkOperation`).
    enum NetworkOperation { Listing = 0, Download = 1, DeleteScan = 4, FolderDownloadScan = 5 };
    static constexpr double kListingDelay = 0.5;
    static constexpr double kRefreshFoldDelay = 0.75;

    explicit ListController(QObject* parent = nullptr);
    ~ListController() override;

    // --- Listing ---
    void startReceive();
    void showLoading();
    bool isReceiving() const { return m_reader.isReceiving(); }
    const QString& status() const { return m_reader.status(); }
    // The reader's hooks: batches in listing order, then the outcome (empty on success).
    void addListEntries(const QList<ftp::FtpEntry>& entries);
    void receiveDidStopWithStatus(const QString& status);
    // The reader itself (tests feed it bytes).
    ftp::FtpListingReader& reader() { return m_reader; }

    QList<ftp::FtpEntry> arrTemp;
    int networkOperation = Listing;
    bool isDownloadingFile = false;
    bool isDataReceived = false;

    // --- Edit mode and selection ---
    void Editing();
    void btnSelectAllClicked();
    void setTransferButtonsEnabled(bool enabled);

    // --- Transfers (downloads, removal, new folder): the toolbar's and the questions' actions ---
    void btnDownloadClicked();
    void btnDeleteClicked();
    void btnAddNewFolderClicked();
    void creteFtpDirectory(const QString& name) override;
    // "alert_btnYes" on the download question of the file row `tag`.
    void downloadTappedFile(int row);
    void alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index) override;
    QPointer<ui::AlertView> alertDownload;
    QPointer<ui::AlertView> alertRemove;
    int tag = -1;
    // The selection download and the removal run of the selection.
    void startDownload();
    void startRemovingFiles();
    // The transfer run in progress (null between runs) and the folder creation still waiting
    // for the server.
    ftp::FtpTransferRun* transferRun() const { return m_run.get(); }
    bool isCreatingFolder() const { return m_mkdir != nullptr || !m_pendingFolders.isEmpty(); }
    static constexpr double kRelistAfterRemoval = 0.4;
    static constexpr double kRelistAfterNewFolder = 1.0;

    // --- Size texts ---
    static QString stringForFileSize(quint64 size);
    static QString stringForNumberAsUnits(double number, const QString& units);

    // --- Table ---
    bool tableViewSupportsSwipeToDelete(ui::TableView*) override { return true; }
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView* table, ui::EditingStyle style,
                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    void tableViewDidDeselectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::TableView* table) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::TableView* table, bool decelerate) override;

    // --- Pull to refresh ---
    void pullToRefreshHeaderDidTriggerRefresh(ui::PullToRefreshHeader*) override;
    bool pullToRefreshHeaderDataSourceIsLoading(ui::PullToRefreshHeader*) override { return _reloading; }
    QDateTime pullToRefreshHeaderDataSourceLastUpdated(ui::PullToRefreshHeader*) override;
    void doneLoadingTableViewData();

    QPointer<ui::Toolbar> toolbar;
    QPointer<ui::BarButtonItem> btnSelectAll;
    QPointer<ui::BarButtonItem> btnDownload;
    QPointer<ui::BarButtonItem> btnRemove;
    QPointer<ui::BarButtonItem> btnAddFolder;
    QPointer<ui::BarButtonItem> btnEdit;
    QPointer<ui::PullToRefreshHeader> _refreshHeaderView;
    bool _reloading = false;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

  private:
    void layout();
    void scheduleListing(double delay);
    void openFolder(const ftp::FtpEntry& entry);
    void askDownload(int row);
    void enterEditMode();
    void leaveEditMode();
    // Transfers.
    using RunStart = std::function<void(ftp::FtpTransferRun& run, const QList<ftp::FtpTransferItem>& items)>;
    void startRun(const QString& panelTitle, RunStart start);
    void endRun();
    QList<ftp::FtpTransferItem> selectedItems() const;
    void makeNextFolder();

    ftp::FtpListingReader m_reader;
    // Counts listing starts: one that waits for the credential store can be overtaken.
    quint64 m_listingRequest = 0;
    std::unique_ptr<ftp::FtpTransferRun> m_run;
    std::unique_ptr<ftp::FtpCommand> m_mkdir;
    // New folders in the order typed; the first `m_foldersReady` have their log-in.
    QList<QUrl> m_pendingFolders;
    int m_foldersReady = 0;
    ftp::FtpCredentials m_folderCredentials;
};
