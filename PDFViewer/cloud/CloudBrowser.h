#pragma once
#include "common/Names.h"
#include "shared/FileRowBuilder.h"
#include "shared/pasteViewDelegate.h"
#include "shell/DisplayHold.h"
#include "ui/AlertView.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QStringList>
#include <functional>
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

// What the three cloud browsers share: one folder of a service as two sections (folders,
// then files), a tapped folder pushed as the next level, a tapped file asked about and
// downloaded, the shared progress alert and busy cover, and the upload chain that sends
// the selected files one after the other into the folder shown, goes on past a failure and
// names every file that failed before the browser closes. A listing that fails says why in
// place of the rows. The bar's upload button works only in upload mode, once the folder's
// address is known, and never while an upload runs.
class CloudBrowser : public ui::ViewController,
                     public ui::TableViewDataSource,
                     public ui::TableViewDelegate,
                     public ui::AlertViewDelegate,
                     public pasteViewDelegate {
    Q_OBJECT
  public:
    explicit CloudBrowser(QObject* parent = nullptr);
    ~CloudBrowser() override;

    QPointer<ui::TableView> tblView;
    QPointer<widgets::ActivityIndicator> activity;
    QPointer<ui::AlertView> alertDownload;
    // Position in the upload list of the next file to send.
    int counter = 0;
    MTAppDelegate* appDelegate = nullptr;

    bool isLoading() const;
    bool isUploading() const { return m_uploading; }
    bool isDownloading() const { return m_downloading; }
    // Why the listing failed, as it stands in place of the rows; empty when it did not.
    QString listingFailure() const;

    // --- Table ---
    int numberOfSectionsInTableView(ui::TableView*) override { return 2; }
    int tableViewNumberOfRowsInSection(ui::TableView*, int section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* table, const ui::IndexPath&) override;
    double tableViewHeightForHeaderInSection(ui::TableView* table, int section) override;
    QWidget* tableViewViewForHeaderInSection(ui::TableView* table, int section) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return false; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) override;

  protected:
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- What each service gives ---
    virtual int folderCount() const = 0;
    virtual int fileCount() const = 0;
    virtual FileRowBuilder::CloudRow cloudRow(bool folder, int row) const = 0;
    // Pushes the folder of a folder row.
    virtual void openFolder(int row) = 0;
    // The file row the download question is about.
    virtual void chooseFile(int row) = 0;
    // "Yes" to the download question.
    virtual void downloadChosenFile() = 0;
    // The buttons of the download question: cancel, then yes.
    virtual QStringList questionButtons() const;
    // The files of an upload run, and whether this browser uploads at all: the shared
    // upload selection by default.
    virtual QStringList uploadFiles() const;
    virtual bool isUploadMode() const;
    // Whether the folder uploads go into is known yet.
    virtual bool knowsUploadTarget() const { return true; }
    // Sends one file; `done` gets why it failed (naming the file), or nothing.
    virtual void sendFile(const QString& path, std::function<void(const QString& failure)> done) = 0;
    // How one file of the run is shown: the progress alert by default.
    virtual void showUploadStep(const QString& name);
    virtual void endUploadStep();
    // The run has sent every file (before the browser closes).
    virtual void uploadRunEnded() {}

    // --- For the screens ---
    // The table filling `parent`, rows `rowHeight` high.
    ui::TableView* makeTable(QWidget* parent, int rowHeight);
    // The screen's view: the table above a toolbar of `items` (put in `toolbar`).
    void setTableAboveToolbar(int rowHeight, QPointer<ui::Toolbar>& toolbar,
                              const QList<ui::BarButtonItem*>& items);
    // The spinner in the left bar slot while the listing loads.
    void startActivity();
    // Stops it and clears the slot (a pushed screen shows its back button again).
    void stopActivity();
    // The listing is there (or was refused): rows, or the reason in their place.
    void showListing();
    void showListingFailure(const QString& message);
    // The bar's buttons, kept enabled as the state says.
    void setBarButtons(ui::BarButtonItem* upload, ui::BarButtonItem* logout, ui::BarButtonItem* close);
    void updateBars();

    // Starts an upload run at the first file (one run at a time).
    void startUpload();
    // The destination picker for the chosen file; it answers through pasteViewDelegate.
    void chooseDestination(PasteSource::Value source);
    // The shared progress alert of a transfer.
    void showProgress(const QString& title);
    void setProgress(double fraction);
    void removeProgress();
    // The busy cover over the whole browser, its bars included.
    void showIndicator(const QString& title);
    void hideIndicator();
    void setDownloading(bool downloading) { m_downloading = downloading; }

    static void alert(const QString& title, const QString& message);
    // A file whose name cannot become a name in the library.
    static void refuseName(const QString& name);
    static QString nameRefused(const QString& name);
    static QString notUploaded(const QString& name, const QString& reason);
    static QString notDownloaded(const QString& name, const QString& reason);

  private:
    void uploadNext();

    bool m_uploading = false;
    bool m_downloading = false;
    DisplayHold m_busy;
    DisplayHold m_progress;
    QStringList m_failures;
    std::unique_ptr<PasteViewController> m_picker;
    QPointer<ui::Label> m_failure;
    QPointer<ui::BarButtonItem> m_upload, m_logout, m_close;
};
