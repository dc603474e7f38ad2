#pragma once
#include "cloud/SugarSyncItem.h"
#include "common/Names.h"
#include "shared/pasteViewDelegate.h"
#include "ui/AlertView.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <memory>

class MTAppDelegate;
class PasteViewController;
class SugarSyncConnector;
namespace ui {
class BarButtonItem;
class Toolbar;
} // namespace ui
namespace widgets {
class ActivityIndicator;
}

// What the two SugarSync screens share: one folder's folders and files, a tapped folder
// pushed as a folder screen, a tapped file downloaded into a library folder chosen with
// the destination picker, "Select" uploading the files selected in the main list into
// the folder shown, and "Logout".
class SugarSyncBrowser : public ui::ViewController,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public ui::AlertViewDelegate,
                         public pasteViewDelegate {
    Q_OBJECT
  public:
    explicit SugarSyncBrowser(QObject* parent = nullptr);
    ~SugarSyncBrowser() override;

    void cancel();
    void uploadFileHere();
    void logoutCurrentUser();

    // "Size:%0.1f MB" from one mebibyte up, else "Size:%0.1f KB".
    static QString sizeText(qint64 bytes);
    // The item's own last-modified text as a date (UTC or with its offset); invalid when absent.
    static QDateTime modifiedDate(const SugarSyncItem& item);

    QPointer<ui::TableView> tblView;
    QPointer<widgets::ActivityIndicator> activity;
    QList<SugarSyncItem> arrFolder;
    QList<SugarSyncItem> arrFiles;
    QPointer<ui::AlertView> alertDownload;
    SugarSyncItem fileAttributel;
    int counter = 0;
    MTAppDelegate* appDelegate = nullptr;
    QPointer<ui::Toolbar> toolBar;
    QPointer<ui::BarButtonItem> btnSelect;
    QPointer<ui::BarButtonItem> btnLogout;

    bool isLoading() const;
    bool isUploading() const { return m_uploading; }
    bool isDownloading() const { return m_downloading; }

    int numberOfSectionsInTableView(ui::TableView*) override { return 2; }
    int tableViewNumberOfRowsInSection(ui::TableView*, int section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return 62; }
    double tableViewHeightForHeaderInSection(ui::TableView* table, int section) override;
    QWidget* tableViewViewForHeaderInSection(ui::TableView* table, int section) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return false; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) override;

    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;
    void willRotateToInterfaceOrientationDuration(fnd::Orientation, double) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Starts this screen's listing (once, when it loads).
    virtual void startLoading() = 0;
    // The folder uploads go into.
    virtual QUrl uploadParent() const = 0;
    virtual PasteSource::Value pasteSource() const = 0;

    SugarSyncConnector* client() const;
    // Splits a listing into folders and files, shows it and stops the spinner.
    void showItems(const QList<SugarSyncItem>& items);
    // The destination of a download into `folder`: one plain name inside it, or none.
    std::optional<QString> destinationIn(const QString& folder) const;
    void showProgress(const QString& title);
    void setProgress(qint64 done, qint64 total);
    void removeProgress();

    bool m_downloading = false;

  private:
    void uploadNext();

    std::unique_ptr<PasteViewController> m_picker;
    bool m_uploading = false;
};
