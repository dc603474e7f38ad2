#pragma once
#include "cloud/DropboxClient.h"
#include "shared/pasteViewDelegate.h"
#include "ui/AlertView.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class MTAppDelegate;
class PasteViewController;
namespace ui {
class BarButtonItem;
class Label;
class Toolbar;
} // namespace ui
namespace widgets {
class ActivityIndicator;
}

// One folder of the linked Dropbox, for a download (0) or an upload (1). A tapped file is
// downloaded into a library folder chosen with the destination picker; the upload-here
// button sends the files selected in the main list, one after the other, into the folder
// shown. Every folder level is a screen of the browser's own navigation stack.
class DropBoxFileListViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public ui::AlertViewDelegate,
                                      public DropboxClientDelegate,
                                      public pasteViewDelegate {
    Q_OBJECT
  public:
    enum Mode { Download = 0, Upload = 1 };

    explicit DropBoxFileListViewController(QObject* parent = nullptr);
    ~DropBoxFileListViewController() override;

    int DropboxViewControllerFileOperationType = Download;
    // Empty from the opener means the root ("/").
    QString strCurrentDirectory;
    QStringList arrFilesToUpload;
    QList<DropboxEntry> arrFolder;
    QList<DropboxEntry> arrFiles;
    QString downloadPath;
    QPointer<ui::AlertView> alertDownload;
    int counter = 0;
    MTAppDelegate* appDelegate = nullptr;
    QPointer<widgets::ActivityIndicator> activity;
    QPointer<ui::TableView> tblView;
    QPointer<ui::Toolbar> toolBar;
    QPointer<ui::BarButtonItem> btnSelectDir;
    QPointer<ui::BarButtonItem> btnLogOut;

    // --- Actions ---
    void getTheDropBoxFiles();
    void btnSelectClicked();
    void btnLogOutCLicked();
    void uploadFile();
    void DownoloadingTheDropBoxFile(const QString& folder) override;
    // The client of this screen, made on first use.
    DropboxClient* restClient();

    // --- Client callbacks ---
    void clientLoadedMetadata(DropboxClient*, const DropboxEntry& folder) override;
    void clientLoadMetadataFailed(DropboxClient*, const DropboxError& error) override;
    void clientLoadProgress(DropboxClient*, double progress, const QString&) override;
    void clientLoadedFile(DropboxClient*, const QString& destinationPath) override;
    void clientLoadFileFailed(DropboxClient*, const DropboxError& error) override;
    void clientUploadProgress(DropboxClient*, double progress, const QString&, const QString&) override;
    void clientUploadedFile(DropboxClient*, const QString&, const QString&, const DropboxEntry&) override;
    void clientUploadFileFailed(DropboxClient*, const DropboxError& error) override;

    // --- Table ---
    int numberOfSectionsInTableView(ui::TableView*) override { return 2; }
    int tableViewNumberOfRowsInSection(ui::TableView*, int section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return 62; }
    double tableViewHeightForHeaderInSection(ui::TableView* table, int section) override;
    QWidget* tableViewViewForHeaderInSection(ui::TableView* table, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;

    void alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) override;

    // --- Rotation ---
    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;
    void didRotateFromInterfaceOrientation(fnd::Orientation from) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

  private:
    void showProgress(const QString& title);
    void removeProgress();
    void showFailure(const QString& title, const DropboxError& error);
    void stopActivity();

    std::unique_ptr<DropboxClient> m_client;
    std::unique_ptr<PasteViewController> m_picker;
    bool m_uploading = false;
    bool m_downloading = false;
    QStringList m_uploadFailures;
    // Why the listing failed, where the rows would be.
    QPointer<ui::Label> m_message;
};
