#pragma once
#include "cloud/BoxEntry.h"
#include "ui/AlertView.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <memory>

class BoxClient;
class MTAppDelegate;
namespace ui {
class BarButtonItem;
}
namespace widgets {
class ActivityIndicator;
}

// One folder of the signed-in Box account, by id ("0" the root); a folder row pushes the
// next level onto the browser's own navigation stack. A tapped file downloads into the
// root of the library; "Select" sends the files chosen in the main list, one after the
// other, into the folder shown; "Logout" signs out. The screen's requests die with it.
class BoxBrowserTableViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public ui::AlertViewDelegate {
    Q_OBJECT
  public:
    // The root folder.
    explicit BoxBrowserTableViewController(QObject* parent = nullptr);
    explicit BoxBrowserTableViewController(const QString& folderID, QObject* parent = nullptr);
    ~BoxBrowserTableViewController() override;

    QString folderID;
    BoxEntry rootFolder;
    QList<BoxEntry> arrFolder;
    QList<BoxEntry> arrFiles;
    QPointer<widgets::ActivityIndicator> activity;
    QPointer<ui::AlertView> alertDownload;
    int index = 0;
    int counter = 0;
    MTAppDelegate* appDelegate = nullptr;
    QPointer<ui::TableView> tblView;
    QPointer<ui::BarButtonItem> btnSelect;
    QPointer<ui::BarButtonItem> btnLogout;
    QPointer<ui::BarButtonItem> btnCancel;

    // --- Actions ---
    void refreshTableViewSource();
    // Downloads the file of row `row` of the file section.
    void downloadFile(int row);
    // Sends the next selected file, or ends the upload.
    void uploadFileHere();
    void logoutCurrentUser();
    void DismissBrowserViewControlller();
    void showIndicator(const QString& title);
    bool isUploading() const { return m_uploading; }
    // The client of this screen, made on first use.
    BoxClient& client();

    // --- Table ---
    int numberOfSectionsInTableView(ui::TableView*) override { return 2; }
    int tableViewNumberOfRowsInSection(ui::TableView*, int section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return 60; }
    double tableViewHeightForHeaderInSection(ui::TableView* table, int section) override;
    QWidget* tableViewViewForHeaderInSection(ui::TableView* table, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;

    void alertViewClickedButtonAtIndex(ui::AlertView* alert, int buttonIndex) override;

    // --- Rotation: always allowed ---
    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

  private:
    void showError(const QString& message);
    void removeProgress();
    void setBarsEnabled(bool enabled);

    std::unique_ptr<BoxClient> m_client;
    bool m_uploading = false;
    bool m_downloading = false;
    // Answers of a listing that an appearance since has replaced are dropped.
    int m_listing = 0;
};
