#pragma once
#include "ftp/FtpEntry.h"
#include "shell/DisplayHold.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QUrl>

class MTAppDelegate;

// What the FTP folder screens (the browser and the upload browser) share: the folder
// shown, its two sections (folders, then files, in the server's order) with their rows
// and headers, the title, the busy panel and the rotation rule.
class FtpFolderScreen : public ui::ViewController,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate {
    Q_OBJECT
  public:
    explicit FtpFolderScreen(QObject* parent = nullptr) : ui::ViewController(parent) {}

    // The folder shown, as address text without a scheme: the stored host text at the
    // top, "%@/%@/" of the parent's text and the folder's name below it.
    QString strUrl;
    void setStrUrl(const QString& url) { strUrl = url; }
    // The folder's address: set for sub-folders from the listed entry's own name bytes,
    // otherwise formed from strUrl.
    QUrl folderAddress() const;
    void setFolderAddress(const QUrl& address) { m_address = address; }
    // The server's top folder, as the transfer menu opens it (not a folder row's screen).
    bool isTopFolder() const { return m_address.isEmpty(); }

    QString host;
    QList<ftp::FtpEntry> arrDictFolder;
    QList<ftp::FtpEntry> arrDictFiles;
    QPointer<ui::TableView> tableView;
    MTAppDelegate* appDelegate = nullptr;

    void showIndicator(const QString& title);
    void hideIndicator();
    // Says once, in words, that this screen's listing failed (the rows shown stay).
    static void showListingFailure(const QString& reason);
    // Says once, in words, that a run did not do everything it set out to.
    static void showAlert(const QString& title, const QString& message);
    // The entry of a row, or null.
    const ftp::FtpEntry* entryAt(const ui::IndexPath& indexPath) const;

    int numberOfSectionsInTableView(ui::TableView*) override { return 2; }
    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override;
    double tableViewHeightForHeaderInSection(ui::TableView* table, int section) override;
    QWidget* tableViewViewForHeaderInSection(ui::TableView* table, int section) override;

    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;
    void willRotateToInterfaceOrientationDuration(fnd::Orientation orientation, double duration) override;

  protected:
    // A table for the two sections, with this screen as its data source and delegate.
    ui::TableView* makeTable(QWidget* parent = nullptr);
    // The host's display name on the top folder, else the folder's own name.
    void showTitle();
    // One batch of a listing: the first batch replaces what was shown; hidden names are left out.
    void showEntries(const QList<ftp::FtpEntry>& entries, bool firstBatch);

    // The progress alert of this screen's transfer.
    DisplayHold m_progress;

  private:
    QUrl m_address;
    // The busy panel while this screen works.
    DisplayHold m_busy;
};
