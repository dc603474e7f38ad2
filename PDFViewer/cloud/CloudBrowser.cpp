/*
 * Implements what the cloud browsers share. The table shows folders in section 0 and files in
 * section 1, with counts, rows and actions supplied by each service through the pure virtuals. A
 * tapped folder goes to openFolder. A tapped file goes to chooseFile, then to the download
 * question, whose "Yes" calls downloadChosenFile. An upload run is a chain: startUpload resets
 * counter and the failures, uploadNext shows one step and calls sendFile, and sendFile's done
 * callback counts the file and starts the next pass until the list is used up. The run then names
 * every failure and closes the browser. The busy cover and the progress alert are holds obtained
 * from the app delegate.
 */
#include "cloud/CloudBrowser.h"

#include "common/LocalizedKey.h"
#include "common/NoticeAlert.h"
#include "common/ScreenHelpers.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "shared/CloudTransferFlow.h"
#include "shared/PasteFlow.h"
#include "shared/PasteViewController.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/Color.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TableViewCell.h"
#include "ui/Toolbar.h"
#include "widgets/ActivityIndicator.h"
#include "widgets/ProgressAlert.h"

#include <QVBoxLayout>

CloudBrowser::CloudBrowser(QObject* parent) : ui::ViewController(parent) {}

CloudBrowser::~CloudBrowser() {
    // The state object may have gone first (at quit).
    appDelegate = MTAppDelegate::shared();
    if (alertDownload) {
        // The delegate is cleared first, so dismissing the question cannot call
        // alertViewClickedButtonAtIndex on a screen being destroyed.
        alertDownload->setDelegate(nullptr);
        alertDownload->dismissWithClickedButtonIndexAnimated(alertDownload->cancelButtonIndex(), false);
    }
    // The hold on the shared progress alert is released, so the alert does not stay up for a
    // transfer whose screen is gone.
    if (m_uploading || m_downloading)
        removeProgress();
    hideIndicator();
    // A picker still shown sits in a stack this screen's base deletes after us: it goes later.
    if (m_picker)
        m_picker.release()->deleteLater();
}

// --- View ---

ui::TableView* CloudBrowser::makeTable(QWidget* parent, int rowHeight) {
    tblView = new ui::TableView(ui::TableView::Style::Plain, parent);
    // tableViewHeightForRowAtIndexPath reads this height back for every row.
    tblView->setRowHeight(rowHeight);
    tblView->setDataSource(this);
    tblView->setDelegate(this);
    ScreenHelpers::reloadOnWidthChange(tblView);
    return tblView;
}

void CloudBrowser::setTableAboveToolbar(int rowHeight, QPointer<ui::Toolbar>& toolbar,
                                        const QList<ui::BarButtonItem*>& items) {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch of 1 gives the table all spare height; the toolbar keeps its own.
    layout->addWidget(makeTable(view, rowHeight), 1);
    toolbar = new ui::Toolbar(view);
    toolbar->setItems(items);
    layout->addWidget(toolbar);
    setView(view);
}

void CloudBrowser::viewWillAppear(bool) {
    appDelegate = MTAppDelegate::shared();
    // The white background is on only while the screen moves in or out, here and in
    // viewWillDisappear, and is turned off once it has appeared.
    ScreenHelpers::setBackgroundWhite(view(), true);
}

void CloudBrowser::viewDidAppear(bool) {
    ScreenHelpers::setBackgroundWhite(view(), false);
}

void CloudBrowser::viewWillDisappear(bool) {
    ScreenHelpers::setBackgroundWhite(view(), true);
}

void CloudBrowser::startActivity() {
    // Each call makes a fresh spinner and puts it in the left slot, covering a pushed screen's
    // back button until stopActivity clears the slot.
    activity = new widgets::ActivityIndicator;
    activity->setHidesWhenStopped(true);
    activity->setFixedSize(20, 20);
    activity->startAnimating();
    navigationItem().setLeftBarButtonItem(new ui::BarButtonItem(activity.data(), this));
}

void CloudBrowser::stopActivity() {
    if (activity)
        activity->stopAnimating();
    navigationItem().setLeftBarButtonItem(nullptr);
}

bool CloudBrowser::isLoading() const {
    // activity is a QPointer, so a spinner already deleted counts as not loading.
    return activity && activity->isAnimating();
}

// --- Listing ---

void CloudBrowser::showListing() {
    if (tblView) {
        // A failure header from an earlier listing is removed, so a listing that succeeds shows
        // plain rows again.
        if (tblView->tableHeaderView())
            tblView->setTableHeaderView(nullptr);
        tblView->reloadData();
    }
    updateBars();
}

void CloudBrowser::showListingFailure(const QString& message) {
    fnd::Log::error(metaObject()->className() + QStringLiteral(": ") + message);
    // Called before the header is set, because showListing removes any header.
    showListing();
    if (!tblView)
        return;
    auto* box = new QWidget;
    box->setFixedHeight(110);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 24, 20, 12);
    m_failure = new ui::Label(message, box);
    m_failure->setNumberOfLines(0);
    m_failure->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_failure->setTextColor(ui::Color::secondaryText());
    layout->addWidget(m_failure);
    tblView->setTableHeaderView(box);
}

QString CloudBrowser::listingFailure() const {
    // The text counts only while the header is still set; once a later showListing removes it, the
    // result is empty.
    return m_failure && tblView && tblView->tableHeaderView() ? m_failure->text() : QString();
}

// --- Table ---

int CloudBrowser::tableViewNumberOfRowsInSection(ui::TableView*, int section) {
    // Every section other than 0 is the files section.
    return section == 0 ? folderCount() : fileCount();
}

double CloudBrowser::tableViewHeightForRowAtIndexPath(ui::TableView* table, const ui::IndexPath&) {
    return table->rowHeight();
}

double CloudBrowser::tableViewHeightForHeaderInSection(ui::TableView* table, int section) {
    // An empty section gets no header height, so it shows no header.
    return tableViewNumberOfRowsInSection(table, section) == 0 ? 0 : FileRowBuilder::kHeaderHeight;
}

QWidget* CloudBrowser::tableViewViewForHeaderInSection(ui::TableView* table, int section) {
    return FileRowBuilder(FileRowBuilder::Look::MainList, QString(), appDelegate)
        .headerView(section, tableViewNumberOfRowsInSection(table, section), table->width());
}

ui::TableViewCell* CloudBrowser::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                const ui::IndexPath& ip) {
    ui::TableViewCell* cell = FileRowBuilder::dequeueCell(*table);
    // Section 0 means a folder row; row indexes into that section's own list.
    FileRowBuilder::buildCloudRow(cell, cloudRow(ip.section == 0, ip.row), table->width(), appDelegate);
    return cell;
}

void CloudBrowser::tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) {
    table->deselectRowAtIndexPath(ip, true);
    if (ip.section == 0) {
        // The bound drops taps on rows that went away before a reload; without a navigation
        // controller there is no stack to push onto.
        if (ip.row < folderCount() && navigationController())
            openFolder(ip.row);
        return;
    }
    // While one question is visible a second tap is ignored, so chooseFile cannot swap the file
    // under an open question.
    if (ip.row >= fileCount() || (alertDownload && alertDownload->isVisible()))
        return;
    // chooseFile runs before the question, so "Yes" acts on the row tapped here.
    chooseFile(ip.row);
    const QStringList buttons = questionButtons();
    // The first button is the cancel button and the rest follow, so with the default list "Yes"
    // lands at index 1, the index alertViewClickedButtonAtIndex acts on.
    alertDownload = new ui::AlertView(key("alert_download_title"), key("alert_download_message"), this,
                                      buttons.value(0), buttons.mid(1));
    alertDownload->show();
}

QStringList CloudBrowser::questionButtons() const {
    return {key("alert_btnNo"), key("alert_btnYes")};
}

void CloudBrowser::alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) {
    // Without an app delegate no progress could be shown, so nothing starts.
    if (alert == alertDownload && index == 1 && appDelegate)
        downloadChosenFile();
}

void CloudBrowser::chooseDestination(PasteSource::Value source) {
    // A fresh picker for each question (its stack only borrows it); the last one goes later.
    if (m_picker)
        m_picker.release()->deleteLater();
    m_picker = std::make_unique<PasteViewController>();
    m_picker->delegate = this;
    PasteFlow::startDownload(*this, *m_picker, source);
}

// --- Bars ---

void CloudBrowser::setBarButtons(ui::BarButtonItem* upload, ui::BarButtonItem* logout,
                                 ui::BarButtonItem* close) {
    // Kept as QPointers, so updateBars skips any button already deleted.
    m_upload = upload;
    m_logout = logout;
    m_close = close;
    updateBars();
}

void CloudBrowser::updateBars() {
    if (m_upload)
        m_upload->setEnabled(isUploadMode() && knowsUploadTarget() && !m_uploading);
    if (m_logout)
        m_logout->setEnabled(!m_uploading);
    if (m_close)
        m_close->setEnabled(!m_uploading);
}

// --- Upload ---

QStringList CloudBrowser::uploadFiles() const {
    return CloudTransferFlow::files();
}

bool CloudBrowser::isUploadMode() const {
    return CloudTransferFlow::mode() == CloudMode::UploadSelection;
}

void CloudBrowser::startUpload() {
    // A running upload or download blocks a new run, as does a browser not in upload mode or
    // without a known folder.
    if (m_uploading || m_downloading || !isUploadMode() || !knowsUploadTarget())
        return;
    // Both are reset so that each run reports only its own failures.
    counter = 0;
    m_failures.clear();
    uploadNext();
}

void CloudBrowser::uploadNext() {
    // Each pass first ends the display of the step before; on the first pass no step has begun.
    endUploadStep();
    const QStringList files = uploadFiles();
    // With 3 files, counter takes 0, 1 and 2, and the pass where it is 3 ends the run; an empty
    // list ends the run at once and closes the browser without sending anything.
    if (counter >= files.size()) {
        m_uploading = false;
        updateBars();
        uploadRunEnded();
        // Every file that did not arrive is named, so the closing browser never reads as success.
        if (!m_failures.isEmpty())
            alert(QStringLiteral("Upload Failed"), m_failures.join(QLatin1Char('\n')));
        dismissViewControllerAnimated(true);
        return;
    }
    // Set before sendFile, so the bar buttons are off and isUploading is true while the file's
    // progress arrives.
    m_uploading = true;
    updateBars();
    // A copy: the step's end may change the list while the send still reads the path.
    const QString path = files.at(counter); // NOLINT(performance-unnecessary-copy-initialization)
    showUploadStep(fnd::FileOps::lastPathComponent(path));
    // Each call of done moves counter on and starts the next pass, so one failure does not stop
    // the files after it.
    sendFile(path, [this](const QString& failure) {
        if (!failure.isEmpty()) {
            fnd::Log::error(metaObject()->className() + QStringLiteral(": ") + failure);
            m_failures << failure;
        }
        ++counter;
        uploadNext();
    });
}

void CloudBrowser::showUploadStep(const QString& name) {
    showProgress(QStringLiteral("Uploading\n%1").arg(name));
}

void CloudBrowser::endUploadStep() {
    removeProgress();
}

// --- Displays ---

void CloudBrowser::showProgress(const QString& title) {
    // Without an app delegate no alert is held, so setProgress has nothing to update.
    if (!appDelegate)
        return;
    m_progress = appDelegate->holdProgressView(title);
}

void CloudBrowser::setProgress(double fraction) {
    // The alert is looked up through the hold on each call; when the delegate returns none, the
    // fraction is dropped.
    if (widgets::ProgressAlert* shown = appDelegate ? appDelegate->progressViewOf(m_progress) : nullptr)
        shown->setProgress(fraction);
}

void CloudBrowser::removeProgress() {
    m_progress.release();
}

void CloudBrowser::showIndicator(const QString& title) {
    if (!appDelegate)
        return;
    // Covering the navigation controller's view takes in its bars, so no bar button can be tapped
    // while busy; a screen outside a stack covers only itself.
    QWidget* cover = navigationController() ? navigationController()->view() : view();
    m_busy = appDelegate->holdActivityIndicator(cover, title);
}

void CloudBrowser::hideIndicator() {
    m_busy.release();
}

void CloudBrowser::alert(const QString& title, const QString& message) {
    NoticeAlert::show(title, message, QStringLiteral("OK"));
}

void CloudBrowser::refuseName(const QString& name) {
    alert(QStringLiteral("Download Failed"), nameRefused(name));
}

QString CloudBrowser::nameRefused(const QString& name) {
    return tr("\u201c%1\u201d cannot be saved under this name.").arg(name);
}

QString CloudBrowser::notUploaded(const QString& name, const QString& reason) {
    // The reason follows after one space, e.g. “a.pdf” could not be uploaded. followed by the
    // service's message.
    return tr("\u201c%1\u201d could not be uploaded.").arg(name) + QLatin1Char(' ') + reason;
}

QString CloudBrowser::notDownloaded(const QString& name, const QString& reason) {
    return tr("\u201c%1\u201d could not be downloaded.").arg(name) + QLatin1Char(' ') + reason;
}
