#pragma once
#include "ftp/FtpEntry.h"
#include "ftp/FtpListingReader.h"
#include "ftp/FtpUploadRun.h"
#include "ui/AlertView.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QUrl>
#include <memory>

class MTAppDelegate;

// The FTP upload browser: one server folder per screen (folders, then files); a folder
// row opens the next level, "Cancel" closes the browser until the first entries arrive,
// and Done uploads the files selected in the main list (`arrSelectedFiles`) into the
// folder shown, one after the other, then closes the browser.
class PastelistViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::AlertViewDelegate {
    Q_OBJECT
  public:
    explicit PastelistViewController(QObject* parent = nullptr);
    ~PastelistViewController() override;

    // The folder shown, as address text: the stored "ftpHost" at the top, "%@/%@/" below.
    QString strUrl;
    // The folder's address: set for sub-folders from the listed name bytes, else formed from strUrl.
    QUrl folderAddress() const;
    void setFolderAddress(const QUrl& address) { m_address = address; }

    QString host;
    QList<ftp::FtpEntry> arrDictFolder;
    QList<ftp::FtpEntry> arrDictFiles;
    QPointer<ui::TableView> tableView;
    QPointer<ui::AlertView> alertPaste;
    MTAppDelegate* appDelegate = nullptr;

    void startReceive();
    void addListEntries(const QList<ftp::FtpEntry>& entries);
    void receiveDidStopWithStatus(const QString& status);
    bool isReceiving() const { return m_reader.isReceiving(); }
    const QString& status() const { return m_reader.status(); }

    void Cancel();
    void done();
    void alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index) override;
    // The upload run over `arrSelectedFiles`.
    void startUploading();
    // The run in progress, or null.
    ftp::FtpUploadRun* uploadRun() const { return m_run.get(); }
    // Whether an upload stream is open.
    bool isUploadStreamOpen() const { return m_run && m_run->isUploadStreamOpen(); }

    // Table.
    int numberOfSectionsInTableView(ui::TableView*) override { return 2; }
    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override;
    double tableViewHeightForHeaderInSection(ui::TableView* table, int section) override;
    QWidget* tableViewViewForHeaderInSection(ui::TableView* table, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;

    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;
    void willRotateToInterfaceOrientationDuration(fnd::Orientation orientation, double duration) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

  private:
    const ftp::FtpEntry* entryAt(const ui::IndexPath& indexPath) const;
    void close();
    void hideIndicator();

    ftp::FtpListingReader m_reader;
    std::unique_ptr<ftp::FtpUploadRun> m_run;
    QUrl m_address;
    quint64 m_request = 0;
    bool m_sendRunActive = false;
};
