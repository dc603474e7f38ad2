/*
 * Lets the user pick a server folder to upload into, one folder per screen, using the same reader
 * hooks as the browser. Listing starts as soon as the screen loads. Tapping a folder pushes a
 * deeper screen, and Done asks whether to paste. Yes uploads the files of CloudTransferFlow into
 * this screen's folder through one FtpUploadRun; No, Cancel and the end of the upload all close
 * the picker. m_request drops credential answers that arrive too late, and m_sendRunActive keeps
 * listing batches, navigation and a second upload out while the run goes.
 */
#include "FTP/PastelistViewController.h"

#include "FTP/FtpServerSettings.h"
#include "common/LocalizedKey.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "ftp/NetworkManager.h"
#include "shared/CloudTransferFlow.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "widgets/ProgressAlert.h"

PastelistViewController::PastelistViewController(QObject* parent) : FtpFolderScreen(parent) {
    // Both hooks capture this, so the destructor clears them before the reader is destroyed with
    // the other members.
    m_reader.addListEntries = [this](const QList<ftp::FtpEntry>& entries) { addListEntries(entries); };
    m_reader.receiveDidStopWithStatus = [this](const QString& status) { receiveDidStopWithStatus(status); };
}

PastelistViewController::~PastelistViewController() {
    m_reader.addListEntries = nullptr;
    m_reader.receiveDidStopWithStatus = nullptr;
}

void PastelistViewController::loadView() {
    // The view is the bare table; unlike the browser, there is no toolbar.
    setView(makeTable());
}

void PastelistViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    auto* doneButton =
        new ui::BarButtonItem(key("navigation_btnDone"), ui::BarButtonItem::Style::Plain, this);
    doneButton->onTap = [this](ui::BarButtonItem*) { done(); };
    navigationItem().setRightBarButtonItem(doneButton);
    // "Cancel" on the top folder only: a deeper screen keeps its back button, entries or not.
    if (isTopFolder()) {
        auto* cancel = new ui::BarButtonItem(QStringLiteral("Cancel"), ui::BarButtonItem::Style::Plain, this);
        // The Cancel button is flagged to close the screen and also calls Cancel(), which stops
        // the listing and any run first.
        cancel->setClosesScreen(true);
        cancel->onTap = [this](ui::BarButtonItem*) { Cancel(); };
        navigationItem().setLeftBarButtonItem(cancel);
    }
    // The listing starts at once, without the browser's delay.
    startReceive();
}

void PastelistViewController::viewWillAppear(bool) {
    showTitle();
}

// --- Listing ---

void PastelistViewController::startReceive() {
    showIndicator(QStringLiteral("Loading..."));
    // The number is checked when credentials arrive; close() and startUploading raise it, and an
    // upload that has begun also blocks the listing.
    const quint64 request = ++m_request;
    FtpServerSettings::loadCredentials(
        this, [this, request](const ftp::FtpCredentials& credentials, const QString& error) {
            if (request != m_request || m_sendRunActive)
                return;
            if (!error.isEmpty()) {
                // A credential error goes through the stop hook, so the indicator hides and the
                // error is recorded as the status before the alert shows.
                receiveDidStopWithStatus(error);
                showAlert(QString(), error);
                return;
            }
            m_reader.startReceive(folderAddress(), credentials);
        });
}

void PastelistViewController::addListEntries(const QList<ftp::FtpEntry>& entries) {
    // Batches that arrive after an upload has begun are ignored.
    if (m_sendRunActive)
        return;
    showEntries(entries, m_reader.entryCount() == entries.size());
    // "Cancel" gives way to the bar's default: the back button below the top.
    navigationItem().setLeftBarButtonItem(nullptr);
}

void PastelistViewController::receiveDidStopWithStatus(const QString& status) {
    hideIndicator();
    // An empty status is recorded as "List succeeded"; unlike the browser, an empty folder does
    // not clear the rows here.
    m_reader.updateStatus(status.isEmpty() ? QStringLiteral("List succeeded") : status);
    if (!m_reader.failureReason().isEmpty())
        showListingFailure(m_reader.failureReason());
}

// --- Table ---

void PastelistViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table,
                                                               const ui::IndexPath& ip) {
    // Rows are always deselected; only folder rows open, and only outside an upload and inside a
    // navigation stack.
    table->deselectRowAtIndexPath(ip, true);
    const ftp::FtpEntry* entry = entryAt(ip);
    auto* nav = navigationController();
    if (!entry || entry->isFile() || !nav || m_sendRunActive)
        return;
    const QUrl address = ftp::NetworkManager::urlForEntry(folderAddress(), *entry);
    if (address.isEmpty())
        return;
    auto screen = std::make_unique<PastelistViewController>();
    screen->strUrl = QStringLiteral("%1/%2/").arg(strUrl, entry->kCFFTPResourceName);
    screen->setFolderAddress(address);
    nav->pushViewController(std::move(screen), true);
}

// --- Upload ---

void PastelistViewController::Cancel() {
    close();
}

void PastelistViewController::close() {
    // Raising m_request drops a listing start still waiting for credentials, so no reader starts
    // on a closing screen.
    ++m_request;
    if (m_reader.isReceiving())
        m_reader.stopReceiveWithStatus(QStringLiteral("Stopped"));
    if (m_run)
        m_run->cancel();
    m_progress.release();
    hideIndicator();
    dismissViewControllerAnimated(true);
}

void PastelistViewController::done() {
    // Done is ignored while an upload is active.
    if (m_sendRunActive)
        return;
    alertPaste = new ui::AlertView(key("paste_pasteAlert_title"), key("paste_pasteAlert_message"), this,
                                   key("alert_btnNo"), {key("alert_btnYes")});
    alertPaste->show();
}

void PastelistViewController::alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index) {
    if (alert != alertPaste)
        return;
    // Index 1 is the yes button and starts the upload; any other answer closes the picker.
    if (index == 1)
        startUploading();
    else
        close();
}

void PastelistViewController::startUploading() {
    if (m_sendRunActive)
        return;
    // The flag is set before the credentials are requested, so taps during the wait cannot start a
    // second upload or open a folder.
    m_sendRunActive = true;
    // The listing stops before the first upload: its events never reach the upload.
    ++m_request;
    if (m_reader.isReceiving())
        m_reader.stopReceiveWithStatus(QStringLiteral("Cancelled"));
    // The file list is taken once and shared by the run and the failure report.
    const QStringList files = CloudTransferFlow::files();
    FtpServerSettings::loadCredentials(
        this, [this, files](const ftp::FtpCredentials& credentials, const QString& error) {
            if (!error.isEmpty()) {
                // Clearing the flag lets Done be tried again after a credential error.
                m_sendRunActive = false;
                auto* alert = new ui::AlertView(QString(), error, nullptr, QStringLiteral("Ok"), {});
                alert->show();
                return;
            }
            m_run = std::make_unique<ftp::FtpUploadRun>(credentials);
            m_run->onFileStarted = [this](int, const QString& name) {
                if (!appDelegate)
                    return;
                // A progress view is held for each file as it starts and released when that file
                // finishes.
                m_progress = appDelegate->holdProgressView(QStringLiteral("Downloading\n%1").arg(name));
            };
            m_run->onProgress = [this](qint64 sent, qint64 size) {
                if (widgets::ProgressAlert* shown =
                        appDelegate ? appDelegate->progressViewOf(m_progress) : nullptr)
                    shown->setProgress(size > 0 ? double(sent) / double(size) : 0.0);
            };
            // The failure count is reset for this run; reportUpload reads it after the run ends.
            m_failedUploads = 0;
            m_uploadProblem.clear();
            m_run->onFileFinished = [this, files](int index, const QString& status, const QString& reason) {
                m_progress.release();
                if (status.isEmpty())
                    return;
                // Only the first failure's file name and reason are kept: with two failures out of
                // five, the message names the first.
                if (m_failedUploads++ == 0)
                    m_uploadProblem = QStringLiteral("\u201c%1\u201d: %2")
                                          .arg(fnd::FileOps::lastPathComponent(files.value(index)), reason);
            };
            // The file count is captured here because the file list is not kept on the screen.
            m_run->onFinished = [this, count = int(files.size())] {
                m_sendRunActive = false;
                // Closed from the event loop: the run is not destroyed inside its own call.
                QMetaObject::invokeMethod(
                    this,
                    [this, count] {
                        close();
                        reportUpload(count);
                    },
                    Qt::QueuedConnection);
            };
            m_run->start(files, folderAddress());
        });
}

// Silent when every file went up; one file reports its problem alone, and more report counts, e.g.
// five files with two failures gives "3 of 5 files uploaded — " followed by the first problem.
void PastelistViewController::reportUpload(int count) const {
    if (m_failedUploads == 0)
        return;
    if (count == 1)
        showAlert(QStringLiteral("Upload Failed"), m_uploadProblem);
    else
        showAlert(QStringLiteral("Upload Incomplete"), QStringLiteral("%1 of %2 files uploaded \u2014 %3")
                                                           .arg(count - m_failedUploads)
                                                           .arg(count)
                                                           .arg(m_uploadProblem));
}
