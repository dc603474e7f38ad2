// The download queue: one entry fetched at a time, in arrival order.
#include "foundation/FileOps.h"
#include "shell/FileDownloadWorker.h"
#include "shell/MTAppDelegate.h"
#include "ui/Application.h"
#include "ui/TableView.h"
#include "widgets/ProgressBar.h"

using fnd::FileOps;

namespace {
// Shows or hides the platform's network-activity indicator; when there is no application object,
// nothing happens.
void networkIndicator(bool on) {
    if (ui::Application* app = ui::Application::shared())
        app->setNetworkActivityIndicatorVisible(on);
}
} // namespace

// Each finished, skipped or cancelled entry calls back here, so the queue moves forward one entry
// at a time and never runs two transfers at once.
void MTAppDelegate::startDownloadAtIndex() {
    // Every start checks the index: nothing runs past the end.
    if (isDownLoadRunning || intIndexToDownload < 0 || intIndexToDownload >= arrDownloadLink.size())
        return;
    downloadFile(arrDownloadLink.at(intIndexToDownload));
}

void MTAppDelegate::downloadFile(const DownloadLink& link) {
    // The bounds check tests the index rather than `link`, because every caller passes the entry
    // at that index.
    if (intIndexToDownload < 0 || intIndexToDownload >= arrDownloadLink.size())
        return;
    isDownLoadRunning = true;
    // A file already there is not fetched again: the entry is done, and shown as skipped.
    if (FileOps::exists(link.filePath) && !FileOps::isDirectory(link.filePath)) {
        isDownLoadRunning = false;
        arrDownloadLink[intIndexToDownload].skipped = true;
        ++intIndexToDownload;
        refreshDownloadDisplays();
        startDownloadAtIndex();
        return;
    }
    // asyncObj records the current worker so that downloadFinished can tell a current report from
    // a stale one.
    auto* worker = new FileDownloadWorker(this);
    asyncObj = worker;
    connect(worker, &FileDownloadWorker::finished, this, &MTAppDelegate::downloadFinished);
    networkIndicator(true);
    worker->loadImageFromURLAndWriteToPath(QUrl(link.strUrl), link.filePath);
    refreshDownloadDisplays();
}

void MTAppDelegate::downloadFinished(FileDownloadWorker* worker) {
    // The worker is scheduled for deletion before the check, so a stale worker is freed as well.
    worker->deleteLater();
    if (worker != asyncObj)
        return;
    asyncObj = nullptr;
    isDownLoadRunning = false;
    networkIndicator(false);
    if (intIndexToDownload >= 0 && intIndexToDownload < arrDownloadLink.size()) {
        // The entry is marked failed when the worker did not complete, and it keeps the worker's
        // reason. The index moves past it whatever the outcome.
        arrDownloadLink[intIndexToDownload].failed = !worker->isDownloadingComplete;
        arrDownloadLink[intIndexToDownload].reason = worker->failure;
        ++intIndexToDownload;
    }
    refreshDownloadDisplays();
    startDownloadAtIndex();
}

void MTAppDelegate::refreshDownloadDisplays() {
    if (progressBarDownloadPDF && !isDownLoadRunning)
        updateProgressBar(0, 0);
    if (tblViewRef)
        tblViewRef->reloadData();
}

void MTAppDelegate::addDownloadLink(const DownloadLink& link) {
    arrDownloadLink.append(link);
    // An idle queue starts at the index. After three finished entries the index is 3, so a fourth
    // appended entry starts at once.
    if (!isDownLoadRunning)
        startDownloadAtIndex();
    else if (tblViewRef)
        tblViewRef->reloadData();
}

void MTAppDelegate::cancelDownloadAt(int row) {
    if (row < 0 || row >= arrDownloadLink.size())
        return;
    // Only the entry at the index can be running.
    const bool running = isDownLoadRunning && row == intIndexToDownload;
    if (running) {
        // Its transfer stops here and reports nothing more.
        if (FileDownloadWorker* worker = asyncObj) {
            // The worker is disconnected before it is cancelled, so its finished signal cannot
            // reach downloadFinished and advance the index a second time.
            disconnect(worker, nullptr, this, nullptr);
            worker->cancel();
            worker->deleteLater();
        }
        asyncObj = nullptr;
        isDownLoadRunning = false;
    }
    arrDownloadLink.removeAt(row);
    // Entries after a removed row shift down by one, so the index follows. With index 2 and row 0
    // removed, the index becomes 1 and still names the same entry. When the running row is
    // removed, the index stays put and now names the next entry, which startDownloadAtIndex
    // begins.
    if (row < intIndexToDownload)
        --intIndexToDownload;
    if (running) {
        networkIndicator(false);
        refreshDownloadDisplays();
        startDownloadAtIndex();
        return;
    }
    refreshDownloadDisplays();
}

void MTAppDelegate::clearDownloadList() {
    // An index at or past the end means every entry is done, so the queue resets to empty with
    // index 0. Otherwise the list keeps the entries up to and including the index: with index 1 of
    // 4, resize(2) drops the two waiting entries.
    if (intIndexToDownload >= arrDownloadLink.size()) {
        arrDownloadLink.clear();
        isDownLoadRunning = false;
        intIndexToDownload = 0;
    } else {
        arrDownloadLink.resize(intIndexToDownload + 1);
    }
    refreshDownloadDisplays();
}

void MTAppDelegate::showDownloadProgress(qint64 received, qint64 expected) {
    if (expected > 0) {
        // For example, 512 of 2048 bytes gives 25 percent, with 2048 passed as the total.
        updateProgressBar(double(received) * 100.0 / double(expected), double(expected));
        return;
    }
    // No length announced: what has come so far, without a percentage.
    if (!progressBarDownloadPDF)
        return;
    // The count is shown in MB of 1048576 bytes: 3145728 bytes reads "3.00 MB received."
    progressBarDownloadPDF->setProgress(0);
    progressBarDownloadPDF->setText(
        QStringLiteral("%1 MB received.").arg(double(received) / 1048576.0, 0, 'f', 2));
}
