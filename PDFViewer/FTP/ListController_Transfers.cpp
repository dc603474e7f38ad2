/*
 * Runs the folder screen's server actions: downloading a tapped file or the selection, removing
 * the selection, and creating folders. startRun stops the folder's listing, takes arrTemp as
 * transfer items and waits for credentials. It then creates the single FtpTransferRun in m_run and
 * hands it to a start callback that sets the run's hooks and starts it. endRun cancels and
 * releases the run and resets networkOperation, isDownloadingFile, the indicator and edit mode.
 * Folder creation runs apart from this: typed names queue in m_pendingFolders and are sent one
 * FtpCommand at a time through m_mkdir, each followed by a relist.
 */
#include "FTP/FtpServerSettings.h"
#include "FTP/ListController.h"
#include "common/ReservedFolders.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "ftp/NetworkManager.h"
#include "shared/AddNewFolderViewController.h"
#include "shared/NamePromptFlow.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "widgets/ProgressAlert.h"

// --- Transfers: downloads, removal and a new folder on the server ---

namespace {

const QString kRelistTag = QStringLiteral("relist");

// A zero size gives 0 instead of dividing by zero; 512 bytes of 2048 gives 0.25.
double fraction(qint64 done, quint64 size) {
    return size > 0 ? double(done) / double(size) : 0.0;
}

// What a download run that did not do everything says, once.
void reportDownload(const ftp::FtpTransferRun::Summary& summary, bool oneFile) {
    // A complete run says nothing; a single file reports the problem alone, and anything larger
    // reports counts, e.g. "3 of 5 files downloaded — " followed by the problem.
    if (summary.isComplete())
        return;
    if (oneFile)
        FtpFolderScreen::showAlert(QStringLiteral("Download Failed"), summary.problem);
    else
        FtpFolderScreen::showAlert(QStringLiteral("Download Incomplete"),
                                   QStringLiteral("%1 of %2 files downloaded \u2014 %3")
                                       .arg(summary.done)
                                       .arg(summary.total)
                                       .arg(summary.problem));
}

} // namespace

QList<ftp::FtpTransferItem> ListController::selectedItems() const {
    QList<ftp::FtpTransferItem> items;
    for (const ftp::FtpEntry& entry : arrTemp)
        items.append({entry, ftp::NetworkManager::urlForEntry(folderAddress(), entry)});
    return items;
}

void ListController::startRun(const QString& panelTitle, RunStart start) {
    // startRun returns at once while a run is set.
    if (m_run)
        return;
    // The folder's own listing gives way to the run.
    fnd::RunLoop::cancel(this, kRelistTag);
    // Raising the request number drops a listing start still waiting for credentials, and the
    // reader's open stream is stopped with "Cancelled".
    ++m_listingRequest;
    if (m_reader.isReceiving())
        m_reader.stopReceiveWithStatus(QStringLiteral("Cancelled"));
    // An empty title shows no indicator; the tapped-file download uses its own progress alert
    // instead.
    if (!panelTitle.isEmpty())
        showIndicator(panelTitle);
    // The selection as it stands now: the log-in is read before the run starts.
    FtpServerSettings::loadCredentials(
        this, [this, items = selectedItems(),
               start = std::move(start)](const ftp::FtpCredentials& credentials, const QString& error) {
            if (!error.isEmpty()) {
                // On a credential error endRun resets the flags and indicator even though no run
                // was created.
                endRun();
                showAlert(QString(), error);
                return;
            }
            m_run = std::make_unique<ftp::FtpTransferRun>(credentials);
            m_run->setLocalRoot(fnd::Paths::documents(), ReservedFolders::keptOutOfDownloads(),
                                &ReservedFolders::remoteTarget);
            start(*m_run, items);
        });
}

void ListController::endRun() {
    if (m_run) {
        m_run->cancel();
        // The run is deleted from the event loop because endRun is called from the run's own
        // onFinished hook.
        m_run.release()->deleteLater();
    }
    m_progress.release();
    // Back in listing mode, incoming batches redraw the rows again.
    networkOperation = Listing;
    isDownloadingFile = false;
    hideIndicator();
    if (isEditing())
        Editing();
}

// A file row's "alert_btnYes": the file goes to the root of the library, with a progress alert.
void ListController::downloadTappedFile(int row) {
    // A row outside arrDictFiles, or a tap while a run is active, does nothing.
    if (row < 0 || row >= arrDictFiles.size() || m_run)
        return;
    const ftp::FtpEntry entry = arrDictFiles[row];
    networkOperation = Download;
    isDownloadingFile = true;
    arrTemp = {entry};
    if (appDelegate)
        m_progress =
            appDelegate->holdProgressView(QStringLiteral("Downloading\n%1").arg(entry.kCFFTPResourceName));
    startRun(QString(), [this](ftp::FtpTransferRun& run, const QList<ftp::FtpTransferItem>& items) {
        // The held progress view is looked up on each call and skipped when the app delegate has
        // none.
        run.onProgress = [this](qint64 written, quint64 size) {
            if (widgets::ProgressAlert* shown =
                    appDelegate ? appDelegate->progressViewOf(m_progress) : nullptr)
                shown->setProgress(fraction(written, size));
        };
        run.onFileFinished = [this](const ftp::FtpTransferRun::FileOutcome& outcome) {
            widgets::ProgressAlert* shown = appDelegate ? appDelegate->progressViewOf(m_progress) : nullptr;
            // Only a file that finished with an empty status sets the bar to full.
            if (outcome.status.isEmpty() && shown)
                shown->setProgress(1.0);
        };
        run.onFinished = [this](const ftp::FtpTransferRun::Summary& summary) {
            // endRun comes before the report so the indicator and flags are already reset when an
            // alert shows.
            endRun();
            reportDownload(summary, true);
        };
        run.download(items);
    });
    arrTemp.clear();
}

void ListController::btnDownloadClicked() {
    // The toolbar's download needs a selection and no active run.
    if (arrTemp.isEmpty() || m_run)
        return;
    startDownload();
}

void ListController::startDownload() {
    networkOperation = Download;
    isDownloadingFile = true;
    startRun(QStringLiteral("Scanning & DownloadingFiles.."),
             [this](ftp::FtpTransferRun& run, const QList<ftp::FtpTransferItem>& items) {
                 // Only a single file counts as one file; one folder is reported with counts,
                 // since its files are downloaded one by one.
                 const bool oneFile = items.size() == 1 && items.first().entry.isFile();
                 run.onFinished = [this, oneFile](const ftp::FtpTransferRun::Summary& summary) {
                     endRun();
                     reportDownload(summary, oneFile);
                 };
                 run.download(items);
             });
}

void ListController::btnDeleteClicked() {
    // Removal first asks for confirmation; the yes button goes through
    // alertViewDidDismissWithButtonIndex to startRemovingFiles.
    if (arrTemp.isEmpty() || m_run)
        return;
    const QString host = FtpServerSettings::displayName();
    alertRemove = new ui::AlertView(
        QStringLiteral("Delete!"),
        QStringLiteral("Do you want to remove? Item(s) will be removed permentaly from %1.").arg(host), this,
        QStringLiteral("No"), {QStringLiteral("Yes")});
    alertRemove->show();
}

void ListController::startRemovingFiles() {
    networkOperation = DeleteScan;
    startRun(QStringLiteral("Scanning.."), [this](ftp::FtpTransferRun& run,
                                                  const QList<ftp::FtpTransferItem>& items) {
        run.onFinished = [this](const ftp::FtpTransferRun::Summary& summary) {
            // The refusals are read before endRun, which releases m_run and its removal list.
            bool refused = false;
            for (const auto& removal : m_run->removals())
                refused = refused || !removal.ok;
            endRun();
            if (!summary.isComplete())
                showAlert(QStringLiteral("Remove Incomplete"),
                          QStringLiteral("Not everything was removed \u2014 %1").arg(summary.problem));
            // Relisted at once when everything went on the first try.
            if (refused)
                fnd::RunLoop::after(
                    this, kRelistAfterRemoval, [this] { startReceive(); }, kRelistTag);
            else
                startReceive();
        };
        run.remove(items);
    });
}

void ListController::btnAddNewFolderClicked() {
    if (m_run)
        return;
    // The screen is passed as the prompt's delegate; its creteFtpDirectory override receives the
    // typed name.
    NamePromptFlow::start(navigationController(), std::make_unique<AddNewFolderViewController>(),
                          NamePromptMode::FtpFolder, QString(), this);
}

void ListController::creteFtpDirectory(const QString& name) {
    ftp::FtpEntry entry;
    entry.kCFFTPResourceName = name;
    // The command is built from the name's UTF-8 bytes.
    entry.rawName = name.toUtf8();
    entry.kCFFTPResourceType = ftp::FtpEntryTypeFolder;
    // A typed name is one folder: no line breaks or other control characters for the command.
    const QUrl url =
        fnd::FileOps::isSafeName(name) ? ftp::NetworkManager::urlForEntry(folderAddress(), entry) : QUrl();
    if (url.isEmpty()) {
        showAlert(QStringLiteral("!Error"), QStringLiteral("Invalid Url"));
        return;
    }
    // Queued at once, so a second name typed before the store answers comes after this one.
    m_pendingFolders.append(url);
    FtpServerSettings::loadCredentials(this,
                                       [this](const ftp::FtpCredentials& credentials, const QString& error) {
                                           if (!error.isEmpty()) {
                                               // On a credential error the oldest name still
                                               // without a log-in is dropped: the first
                                               // m_foldersReady names already have one.
                                               m_pendingFolders.removeAt(m_foldersReady);
                                               showAlert(QString(), error);
                                               return;
                                           }
                                           // The latest credentials are stored once and used for
                                           // every name that is ready.
                                           m_folderCredentials = credentials;
                                           ++m_foldersReady;
                                           makeNextFolder();
                                       });
}

void ListController::makeNextFolder() {
    // One creation at a time: a new one never abandons the one the server is making.
    if (m_mkdir || m_foldersReady == 0)
        return;
    // The ready count and the queue move together: each creation takes the first name and one
    // ready slot.
    --m_foldersReady;
    const QUrl url = m_pendingFolders.takeFirst();
    m_mkdir = ftp::FtpCommand::makeFolder(url, m_folderCredentials);
    // The outcome shows in the relist; the command is let go from the event loop.
    m_mkdir->onFinished = [this](bool) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_mkdir)
                    m_mkdir.release()->deleteLater();
                makeNextFolder();
            },
            Qt::QueuedConnection);
    };
    // A command that fails to start is dropped and the next ready name is tried.
    if (!m_mkdir->start()) {
        m_mkdir.reset();
        makeNextFolder();
        return;
    }
    // scheduleListing replaces a listing start still waiting, so several creations in quick
    // succession lead to one relist, 1.0 s after the last start.
    scheduleListing(kRelistAfterNewFolder);
}
