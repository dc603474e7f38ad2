#pragma once
#include "foundation/NotificationCenter.h"
#include "shared/AddnewFolderDelegate.h"
#include "shared/FileEntry.h"
#include "shell/DisplayHold.h"
#include "ui/AlertView.h"
#include "ui/PullToRefreshHeader.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QUrl>
#include <memory>

class MTAppDelegate;
class PasteViewController;
class AddNewFolderViewController;
class CreatePdfViewController;
class QLabel;
class DocumentOpener;
class ToolbarPanels;
class EditBar;
class SwipePanel;
class PdfPasswordBox;
namespace fnd {
class MetadataQuery;
}
namespace pdf {
class PdfViewDocument;
}
namespace preview {
class QLPreviewController;
}
namespace mail {
enum class MailComposeResult;
}
namespace widgets {
class CameraPicker;
struct CameraShot;
class PhotoPicker;
struct PickedMedia;
} // namespace widgets
class LanshelfViewController;
namespace ui {
class ActionSheet;
class BarButtonItem;
class Button;
class GestureRecognizer;
class SwipeGestureRecognizer;
class Popover;
class SegmentedControl;
class TextField;
class Toolbar;
} // namespace ui

// The document browser: one folder of the library as two sections, folders then
// files, with the special folders pinned on top, a bottom toolbar with the download
// and sort panels, search and edit in the navigation bar, and pull to refresh.
class MTViewController : public ui::ViewController,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public ui::PullToRefreshHeaderDelegate,
                         public ui::AlertViewDelegate,
                         public AddnewFolderDelegate {
    Q_OBJECT
  public:
    enum ToolbarButtonTag {
        Downloads = 101,
        NewFolder = 102,
        PdfFromPhotos = 103,
        TextNotes = 104,
        Recorder = 105,
        Sort = 106
    };
    static constexpr int kRowHeight = 62;
    static constexpr int kHeaderHeight = 23;

    explicit MTViewController(QObject* parent = nullptr);
    ~MTViewController() override;

    void setCurrentPath(const QString& path) { currentPath = path; }

    // --- Listing ---
    void getAlltheFilesAndFolderFromDirectory();
    void SortTheFilesAndFolder(int tag);
    // The sort step: both lists by one record key, the pinned folders kept on top.
    void excludeSortingFolders(const QString& key, bool ascending);
    // The pin step: takes "Backup", ".Private" and "Recents" out of `arrDictFolder` when
    // this folder pins them, and returns them in pinned order.
    QList<FileEntry> excludeiCloudAndPrivateFolderFromSorting();

    // --- Actions ---
    void ToolbarButton(int tag);
    void segmentAction(int segment);
    void btnSettingClicked();
    void backToRootVC();
    void privatePasswordEditing();
    // The busy panel over the list for this list's work; hidden again unless another screen
    // has shown it since.
    void showIndicator(const QString& title);
    void hideIndicator();
    void Editing();
    void downloadPanelButton(int tag);

    // --- Transfers: Wi-Fi, FTP, the download queue and the cloud menus ---
    void WiFiSharingOption();
    void btnFtpClicked();
    void getTheDownloadList();
    // The menus open from the tapped control (`sender`), or from the list's view.
    void btnDropBoxClicked(QWidget* sender = nullptr);
    void uploadFileToClound(QWidget* sender = nullptr);
    void btnBoxNetClicked();
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, int index);
    bool checkFTPseting();
    void uploadFileToBoxnet();
    void uploadFileToSugarSync();
    void BoxnetFiles();
    void showBoxNetViewController();
    void sugarSyncFiles();
    void downoadFileFromDropBox();
    void uploadFileToDropBox();

    // --- iCloud backup folder ---
    bool isCloudAvailable() const;
    // Starts the search of the container's documents (made on first use).
    void startQuery();
    // The search's results: each document is handed to openURL.
    void updateQueryResult(const fnd::Notification& notification);
    // Copies a container document into "Backup" unless a file of that name is already there.
    void openURL(const QUrl& url);

    // --- Requests from other screens ---
    // Copies a file from another application into "Imported Docs" (a file of the private
    // folder stays there) and tells how it went once the lock is gone; false when the file
    // cannot be taken at all.
    bool openOtherAppFile(const QUrl& url);
    void changeView();
    void addNewFolderToDocumentDirectory(const QString& name);
    void addZipFile(const QString& name);
    void pasteDocpath(const QString& destination);

    // --- Alerts: one dispatcher tells the list's alerts apart by identity ---
    void alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index) override;

    // --- Opening documents (the PDF viewer, its password box, the image viewer, the previewer) ---
    void openTheCustomImageView(const QString& path);
    void ReadPDFfile(const QString& path);
    pdf::PdfViewDocument* document() const;
    void ReadOtherFile(int index);
    int numberOfPreviewItemsInPreviewController(preview::QLPreviewController* controller) const;
    QUrl previewControllerPreviewItemAtIndex(preview::QLPreviewController* controller, int index) const;
    void showAlertPassoword();
    void checkPassoword();
    void popView();
    bool textFieldShouldReturn(ui::TextField* field);

    // --- Archives ---
    void UnZipBtnClicked();
    void decompressRarFile(const QString& path);
    void makingZipfile(const QString& name) override;
    // Packing the selection (edit bar and side-swipe zip) and the archive of a mailed
    // folder, which is built in a private folder and handed to mail when complete.
    void ZipbtnClicked();
    virtual void mailTempZipFile(const QString& archivePath);
    void deleteTempfile();

    // --- Sharing: mail the selection, open it in another application ---
    // Files of the selection go as attachments, a mailed folder as its archive; 25 MB at most.
    void EmalBtnClicked();
    void mailComposeControllerDidFinishWithResult(mail::MailComposeResult result, const QString& error);
    // The one selected file, through a menu anchored at `anchor` (the list's view without one).
    void openDocinOtherApp(ui::BarButtonItem* anchor = nullptr);

    // --- Photos and videos from the photo library, into this folder ---
    void btnImportImagesClicked();
    // The download panel's import button.
    static constexpr int kImportButtonTag = 5;
    void btnCaptureClicked();
    bool startCameraControllerFromViewController();
    void imagePickerControllerDidFinishPickingMediaWithInfo(widgets::CameraPicker* picker,
                                                            const widgets::CameraShot& shot);
    void showIndicatorInPicker(QWidget* view);
    // A camera file's name: the seconds since 1970 with six decimals, the point left out.
    static QString cameraFileName(const QDateTime& when, const QString& extension);

    // --- File operations: copy, move, paste, rename, delete, new folder ---
    void renameTheFileWithPath(const QString& newName) override;
    void copyThePath();
    void BtnMoveClicked();
    void getTheSourcePath();
    void RenameTheDocuMentType();
    void DelateTheDocument();
    void removeFile();
    void showAlertAndWithMessage(const QString& title, const QString& message);
    QStringList gethelistOfFileFromTheDirectory(const QString& folder) const;

    // --- Selection, edit bar and side-swipe panel ---
    void setEditingAnimated(bool editing, bool animated) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView* table,
                                                                   const ui::IndexPath& indexPath) override;
    ui::EditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override {
        return ui::EditingStyle::MultiSelect;
    }
    void btnSelectAll();
    void setTheFilemanagesButtons(const QStringList& names);
    void swipeRight(ui::GestureRecognizer* recognizer) { swipeDirection(recognizer, 1); }
    void swipeLeft(ui::GestureRecognizer* recognizer) { swipeDirection(recognizer, 2); }
    void swipeDirection(ui::GestureRecognizer* recognizer, int direction);
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer*,
                                                                             ui::GestureRecognizer*) {
        return true;
    }
    void addSwipeViewToDirection(ui::TableViewCell* cell, int direction);
    void hideSwipeViewAnimation();
    void addTheItemIntoTempArray();
    void btnsiderenameClicked();
    void btnsideCopyClicked();
    void btnsideEmailClicked();
    void btnsideZipClicked();
    void btnsideRemoveClicked();

    // --- Rotation ---
    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;
    void willRotateToInterfaceOrientationDuration(fnd::Orientation orientation, double duration) override;
    void refreshTableview();
    void selectRowforLandscape();

    // --- Table ---
    int numberOfSectionsInTableView(ui::TableView*) override { return 2; }
    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override {
        return kRowHeight;
    }
    double tableViewHeightForHeaderInSection(ui::TableView* table, int section) override;
    QWidget* tableViewViewForHeaderInSection(ui::TableView* table, int section) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    void tableViewDidDeselectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::TableView* table) override;
    void scrollViewWillBeginDragging(ui::TableView* table) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::TableView* table, bool decelerate) override;

    // --- Pull to refresh ---
    void pullToRefreshHeaderDidTriggerRefresh(ui::PullToRefreshHeader*) override;
    bool pullToRefreshHeaderDataSourceIsLoading(ui::PullToRefreshHeader*) override { return _reloading; }
    QDateTime pullToRefreshHeaderDataSourceLastUpdated(ui::PullToRefreshHeader*) override;

    // --- Screen elements ---

    // The alert of an import's end; whoever raises it sets it, the list's dispatcher answers it.
    QPointer<ui::AlertView> alrtimaportImages;

    // --- Accessors: what the collaborators and the tests read of the list's state ---
    // The folder shown, its folder and file rows, and the names selected in edit mode.
    const QString& folderPath() const { return currentPath; }
    const QList<FileEntry>& folderEntries() const { return arrDictFolder; }
    const QList<FileEntry>& fileEntries() const { return arrDictFiles; }
    const QStringList& selection() const { return arrTemp; }
    ui::TableView* table() const;
    bool inEditMode() const { return isEditing; }
    bool portrait() const { return isPortrait; }
    MTAppDelegate* app() const;
    // The download panel (Wi-Fi, FTP, the queue, the clouds, import).
    QWidget* downloadPanel() const { return downloadView; }
    // A folder is being mailed: the next zip packs it for mail.
    bool isMailingFolder() const { return TempZipFile; }
    // The password box of a locked PDF and its field, while they are shown.
    PdfPasswordBox* passwordBox() const;
    ui::TextField* passwordField() const;
    // The bottom bar and the panels and controls it shows.
    ui::Toolbar* listToolbar() const;
    QWidget* editBarView() const { return fileOperationView; }
    QWidget* sortPanel() const { return sortContanierView; }
    ui::SegmentedControl* sortControl() const;
    ui::BarButtonItem* settingsButton() const { return btnSetting; }
    // The side-swipe panel and its mail button; the edit bar's mail and open-in buttons.
    QWidget* swipeView() const { return sideSwipeView; }
    ui::Button* swipeMailButton() const;
    ui::BarButtonItem* mailButton() const { return btnEmail; }
    ui::BarButtonItem* openInButton() const { return btnOpenDoc; }
    // What the list has raised: its popover, menus and alerts.
    ui::Popover* shownPopover() const;
    ui::ActionSheet* dropboxMenu() const;
    ui::ActionSheet* uploadMenu() const;
    ui::AlertView* removeAlert() const;
    ui::AlertView* zipAlertView() const;
    ui::AlertView* rarAlert() const;
    // The iCloud search, once started.
    fnd::MetadataQuery* iCloudQuery() const;
    // The name prompt and the destination picker the list keeps.
    AddNewFolderViewController* namePrompt() const;
    PasteViewController* pastePicker() const;
    // The folder being mailed, the archive the next unzip opens, the path last tapped.
    const QString& mailFolderName() const { return ZipfileName; }
    const QString& archiveToUnpack() const { return strUnZip; }
    const QString& tappedPath() const { return fileName; }
    // Pull to refresh, the select-all state, a camera shot in progress.
    bool isReloading() const { return _reloading; }
    ui::PullToRefreshHeader* refreshHeader() const;
    bool allSelected() const { return selecetedAll; }
    bool isCapturing() const { return isCapture; }
    // Gives up a mailed folder's archive: it goes, and the next zip asks for a name again.
    void giveUpMailArchive();
    // Selects `names` of the folder as edit mode's taps would.
    void setSelection(const QStringList& names) { arrTemp = names; }
    // The folder `name` is to be mailed: the next zip packs it for mail.
    void startMailingFolder(const QString& name) {
        ZipfileName = name;
        TempZipFile = true;
    }
    // The archive the next unzip opens.
    void setArchiveToUnpack(const QString& path) { strUnZip = path; }
    // The list shows the private folder.
    bool isPrivateFolder() const;
    // The edit bar's select-all button.
    ui::BarButtonItem* selectAllButton() const { return m_selectAllItem; }
    // The edit bar's eight operation buttons, in bar order.
    QList<ui::BarButtonItem*> editBarButtons() const;
    // The table's right and left swipe recognisers.
    const QList<ui::SwipeGestureRecognizer*>& swipeRecognizers() const;
    // The side-swipe panel is showing with buttons that answer (not while it slides out).
    bool isSwipeViewShowing() const;
    // Hides the panel without its slide (dragging the list, a new listing).
    void hideSwipeViewAtOnce();
    // The archive of a mailed folder while it waits for mail; empty otherwise.
    QString tempZipPath() const { return TempZipPath; }
    // The open-in menu last shown, the photo picker while it is open, the Wi-Fi transfer
    // screen while it is shown.
    ui::ActionSheet* openInMenu() const;
    widgets::PhotoPicker* photoPicker() const;
    LanshelfViewController* lanshelfController() const;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

  private:
    // The named state of the list; collaborators and tests read it through the accessors.
    QString currentPath;
    QList<FileEntry> arrDictFolder;
    QList<FileEntry> arrDictFiles;
    QStringList arrTemp;
    QPointer<ui::ActionSheet> actionSheetDropbox;
    QPointer<ui::ActionSheet> actionSheetclound;
    QPointer<fnd::MetadataQuery> query;
    QPointer<ui::AlertView> zipAlert;
    QPointer<ui::AlertView> alertRarFile;
    // The tapped path (both fields hold it).
    QString fileName;
    QString strUnZip;
    QPointer<PdfPasswordBox> encryptView;
    QPointer<ui::TextField> passwordTxtField;
    QString ZipfileName;
    bool TempZipFile = false;
    bool isCapture = false;
    QPointer<ui::AlertView> alertRemove;
    QPointer<ui::Popover> popover;
    QPointer<QWidget> sideSwipeView;
    QPointer<ui::Button> btnmail;
    QPointer<ui::BarButtonItem> btnEmail;
    QPointer<ui::BarButtonItem> btnOpenDoc;
    MTAppDelegate* appDelegate = nullptr;
    std::unique_ptr<PasteViewController> objpaste;
    std::unique_ptr<AddNewFolderViewController> objAddNewFolder;
    QPointer<ui::TableView> tableViewFilesndFolder;
    QPointer<ui::Toolbar> toolbar;
    QPointer<QWidget> fileOperationView;
    QPointer<QWidget> downloadView;
    QPointer<QWidget> sortContanierView;
    QPointer<ui::SegmentedControl> segementbar;
    QPointer<ui::BarButtonItem> btnSetting;
    QPointer<ui::PullToRefreshHeader> _refreshHeaderView;
    bool _reloading = false;
    bool isPortrait = true;
    bool isEditing = false;
    bool selecetedAll = false;
    // Named members only the list itself uses.
    bool isContainDir = false;
    bool isContaainFile = false;
    std::optional<ui::IndexPath> swipeIndexPath;
    QPointer<ui::BarButtonItem> deleteTheDocument;
    QPointer<ui::BarButtonItem> btnMove;
    QPointer<ui::BarButtonItem> btnCopyPath;
    QPointer<ui::BarButtonItem> btnZip;
    QPointer<ui::BarButtonItem> btnRename;
    QPointer<ui::BarButtonItem> btnUploadFileDB;
    std::unique_ptr<CreatePdfViewController> obj_CreatePdfController;
    QPointer<ui::BarButtonItem> m_selectAllItem;
    QPointer<LanshelfViewController> m_lanshelfController;
    QPointer<widgets::PhotoPicker> m_photoPicker;
    QPointer<ui::ActionSheet> m_openInMenu;
    QStringList mailAttachmentPaths() const;
    // Opens the copy of a received file: a PDF by the library's rule (the viewer, the password
    // box, or why it cannot be opened), anything else in the previewer.
    void openReceivedFile(const QString& received, const QString& copy);
    void importPickedMedia(const QList<widgets::PickedMedia>& picked);
    void dismissPhotoPicker();
    // "PASTEDATA" and "ADDFOLDER" reach every list; the first to claim a post carries it out.
    void pasteDataPosted(const fnd::Notification& notification);
    void addFolderPosted(const fnd::Notification& notification);
    DocumentOpener& documentOpener();
    void doneLoadingTableViewData();
    QString TempZipPath;
    void selectRowInEditMode(const ui::IndexPath& indexPath);
    bool isRoot() const;
    void layoutPanels();
    void hidePanels();
    void buildFolderRow(ui::TableViewCell* cell, const FileEntry& entry, int width);
    void buildFileRow(ui::TableViewCell* cell, const FileEntry& entry, int width);
    QString headerImageName(int section, int width) const;

    std::vector<fnd::ObserverToken> m_observers;

    // Copy or move (a `PasteKind`) of the selection through the destination picker.
    void startPaste(int kind);

    // Selection, edit bar and side-swipe panel.
    void setUpEditBarAndSwipePanel();
    bool isSpecialRow(const ui::IndexPath& indexPath) const;
    const FileEntry* entryAt(const ui::IndexPath& indexPath) const;
    void zipSelection();
    void mailSelection();
    void buildSideSwipeView();
    QPointer<EditBar> m_editBar;       // the edit bar, a child of this screen
    QPointer<SwipePanel> m_swipePanel; // the side-swipe panel, a child of this screen
    // Full paths of the folder's files, in list order.
    QStringList folderFilePaths() const;
    QPointer<DocumentOpener> m_documentOpener; // made on first use, a child of this screen
    std::vector<fnd::ObserverToken> m_queryObservers;
    QPointer<ToolbarPanels> m_panels; // the download and sort panels, a child of this screen
    DisplayHold m_busy;
};
