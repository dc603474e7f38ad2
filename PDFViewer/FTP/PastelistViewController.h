#pragma once
#include "FTP/FtpFolderScreen.h"
#include "ftp/FtpListingReader.h"
#include "ftp/FtpUploadRun.h"
#include "ui/AlertView.h"

#include <QPointer>
#include <memory>

// The FTP upload browser: one server folder per screen (folders, then files); a folder
// row opens the next level; on the top folder "Cancel" closes the browser until the first
// entries arrive, deeper ones keep their back button; Done uploads the files selected in
// the main list (`arrSelectedFiles`) into the folder shown, one after the other, then
// closes the browser.
class PastelistViewController : public FtpFolderScreen, public ui::AlertViewDelegate {
    Q_OBJECT
  public:
    explicit PastelistViewController(QObject* parent = nullptr);
    ~PastelistViewController() override;

    QPointer<ui::AlertView> alertPaste;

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

    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

  private:
    void close();
    // Says once what did not arrive, when something did not.
    void reportUpload(int count) const;

    ftp::FtpListingReader m_reader;
    std::unique_ptr<ftp::FtpUploadRun> m_run;
    quint64 m_request = 0;
    bool m_sendRunActive = false;
    int m_failedUploads = 0;
    QString m_uploadProblem; // the first failure, in words
};
