/*
 * Runs the paste destination picker. Each instance lists the folders (section 0) and files
 * (section 1) of pastePath, and tapping a folder pushes a new instance for it, asking for the
 * private password when that step enters the private folder. The toolbar offers a new folder, made
 * through the name prompt and its ADDPASTEFOLDER notice, and paste here. After a Yes, paste here
 * either posts the local paste through PasteFlow or hands the folder to the delegate for a cloud
 * download. m_closing, m_pasting and the tagged run-loop timers keep one close and one paste per
 * visit.
 */
#include "shared/PasteViewController.h"
#include "common/LocalizedKey.h"
#include "common/Names.h"
#include "common/ThemePalette.h"
#include "shared/NamePromptFlow.h"
#include "shared/PasteFlow.h"

#include "common/ScreenHelpers.h"
#include "common/SecretCheck.h"
#include "common/Utility.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/SettingsStore.h"
#include "shared/AddNewFolderViewController.h"
#include "shared/FileRowBuilder.h"
#include "shared/FolderListing.h"
#include "shared/LibraryEditor.h"
#include "shared/NameConfirmation.h"
#include "shared/NotDoneReport.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"
#include "ui/Toolbar.h"

#include <QDir>
#include <QVBoxLayout>

using fnd::FileOps;
using fnd::Localized;
using fnd::Paths;

namespace {
// With tags, a pending close can be cancelled on its own; the paste step carries its own tag too.
const QString kCloseTag = QStringLiteral("close");
const QString kPasteTag = QStringLiteral("paste");
} // namespace

PasteViewController::PasteViewController(QObject* parent) : ui::ViewController(parent) {}

PasteViewController::~PasteViewController() {
    // Alerts outlive their screen by a moment; they must not answer to a picker that is gone.
    for (ui::AlertView* alert : {alertPaste.data(), m_privateAlert.data()}) {
        if (!alert)
            continue;
        alert->setDelegate(nullptr);
        // Each alert is dismissed with its cancel index and no animation, after its delegate is
        // removed, so no answer reaches this object.
        alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    }
}

void PasteViewController::loadView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tblFilesAndFolder = new ui::TableView(ui::TableView::Style::Plain, view);
    tblFilesAndFolder->setRowHeight(FileRowBuilder::kRowHeight);
    tblFilesAndFolder->setSectionHeaderHeight(FileRowBuilder::kHeaderHeight);
    tblFilesAndFolder->setDataSource(this);
    tblFilesAndFolder->setDelegate(this);
    ScreenHelpers::reloadOnWidthChange(tblFilesAndFolder);
    layout->addWidget(tblFilesAndFolder, 1);

    toolBar = new ui::Toolbar(view);
    // Worded buttons: the two actions are the whole point of the screen.
    auto* newFolder =
        new ui::BarButtonItem(key("paste_btnNewFolder"), ui::BarButtonItem::Style::Bordered, this);
    newFolder->onTap = [this](ui::BarButtonItem*) { btnAddNewFolderClicked(); };
    auto* paste = new ui::BarButtonItem(key("paste_btnPasteHere"), ui::BarButtonItem::Style::Bordered, this);
    paste->onTap = [this](ui::BarButtonItem*) { showAlert(); };
    const auto flex = [this] {
        return new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace, this);
    };
    // Flexible spaces on both sides of and between the two buttons spread them evenly across the
    // bar.
    toolBar->setItems({flex(), newFolder, flex(), paste, flex()});
    layout->addWidget(toolBar);
    setView(view);
}

void PasteViewController::viewDidLoad() {
    // Each picker owns its own prompt; AddFolderToDocument compares the notice's sender with it.
    objNewFolder = std::make_unique<AddNewFolderViewController>();
    appDelegate = MTAppDelegate::shared();
    m_folderObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        Notice::ADDPASTEFOLDER, [this](const fnd::Notification& n) { AddFolderToDocument(n); });
    arrDictFolder.clear();
    arrDictFiles.clear();
    // Only the root picker arrives without a path; enterFolder sets the path of a pushed picker
    // before it loads.
    if (pastePath.isEmpty())
        pastePath = Paths::documents();
    getAlltheFilesAndFolderFromDirectory();
    auto* cancel = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Cancel, this);
    cancel->onTap = [this](ui::BarButtonItem*) { dismissViewController(); };
    navigationItem().setRightBarButtonItem(cancel);
}

void PasteViewController::viewWillAppear(bool) {
    // Reset on every appearance so a close begun earlier does not block the next one.
    m_closing = false;
    appDelegate = MTAppDelegate::shared();
    ScreenHelpers::setBackgroundWhite(view(), true);
    toolBar->setTintColor(ThemePalette::tint());
    // Re-read on every appearance, so changes made while another screen was on top show up.
    getAlltheFilesAndFolderFromDirectory();
    const QString last = FileOps::lastPathComponent(pastePath);
    if (last == QLatin1String("Documents"))
        setTitle(key("mtview_title"));
    else if (last == QLatin1String(".Private"))
        setTitle(last.mid(1));
    else
        setTitle(last);
}

void PasteViewController::viewDidAppear(bool) {
    ScreenHelpers::setBackgroundWhite(view(), false);
}

void PasteViewController::viewWillDisappear(bool) {
    ScreenHelpers::setBackgroundWhite(view(), true);
}

void PasteViewController::getAlltheFilesAndFolderFromDirectory() {
    FolderListing listing = FolderListing::read(pastePath);
    // "Recents" is never a destination, at any depth.
    listing.folders.removeIf([](const FileEntry& e) { return e.filename == QLatin1String("Recents"); });
    arrDictFolder = std::move(listing.folders);
    arrDictFiles = std::move(listing.files);
    if (tblFilesAndFolder)
        tblFilesAndFolder->reloadData();
}

// --- Table ---

int PasteViewController::tableViewNumberOfRowsInSection(ui::TableView*, int section) {
    // Section 0 holds folders; any other section index counts as files.
    return int(section == 0 ? arrDictFolder.size() : arrDictFiles.size());
}

double PasteViewController::tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) {
    return FileRowBuilder::kRowHeight;
}

double PasteViewController::tableViewHeightForHeaderInSection(ui::TableView* table, int section) {
    // An empty section gets a zero-height header, so no header shows for it.
    return tableViewNumberOfRowsInSection(table, section) == 0 ? 0 : FileRowBuilder::kHeaderHeight;
}

QWidget* PasteViewController::tableViewViewForHeaderInSection(ui::TableView* table, int section) {
    return FileRowBuilder(FileRowBuilder::Look::Picker, pastePath, appDelegate)
        .headerView(section, tableViewNumberOfRowsInSection(table, section), table->width());
}

ui::TableViewCell* PasteViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                       const ui::IndexPath& ip) {
    ui::TableViewCell* cell = FileRowBuilder::dequeueCell(*table);
    const bool folder = ip.section == 0;
    const FileEntry& entry = folder ? arrDictFolder.at(ip.row) : arrDictFiles.at(ip.row);
    FileRowBuilder(FileRowBuilder::Look::Picker, pastePath, appDelegate)
        .buildRow(cell, entry, folder, table->width());
    return cell;
}

void PasteViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) {
    table->deselectRowAtIndexPath(ip, true);
    // Only folders are entered; the size check drops a tap on a row that a reload has removed.
    if (ip.section != 0 || ip.row >= arrDictFolder.size())
        return;
    const auto path = FileOps::childPath(pastePath, arrDictFolder.at(ip.row).filename);
    if (!path)
        return;
    // The private folder, or a link into it, asks for its password unless already inside.
    const QString privateFolder = Paths::privateFolder();
    const bool entersPrivate =
        FileOps::isInside(privateFolder, *path) && !FileOps::isInside(privateFolder, pastePath);
    // Without a stored password, or without the shared object, the private folder opens directly.
    if (entersPrivate && appDelegate && appDelegate->checkHasPassword()) {
        askForPrivatePassword(*path);
        return;
    }
    enterFolder(*path);
}

void PasteViewController::enterFolder(const QString& path) {
    auto* nav = navigationController();
    // A folder that cannot be read cannot be entered; nothing is reported.
    if (!nav || FileOps::entryCount(path) < 0)
        return;
    // The new picker shares this one's delegate, so a cloud paste chosen at any depth reaches the
    // same receiver.
    auto picker = std::make_unique<PasteViewController>();
    picker->delegate = delegate;
    picker->pastePath = path;
    nav->pushViewController(std::move(picker), true);
}

// --- Private folder ---

void PasteViewController::askForPrivatePassword(const QString& path) {
    // A second tap while the password alert is up is ignored.
    if (m_privateAlert && m_privateAlert->isVisible())
        return;
    // Kept for the asynchronous check, which enters this path once the entry passes.
    m_privatePath = path;
    m_privateAlert = new ui::AlertView(QStringLiteral("Private"), key("paste_privateAlert_message"), this,
                                       key("alert_btnCancel"), {QStringLiteral("OK")});
    m_privateAlert->setAlertViewStyle(ui::AlertView::Style::SecureTextInput);
    m_privateAlert->show();
}

void PasteViewController::checkPrivatePassword(const QString& entry) {
    const auto refuse = [](const QString& message) {
        (new ui::AlertView(key("enter_wrong_alert_title"), message, nullptr, QStringLiteral("ok"), {}))
            ->show();
    };
    // The stored secret loads asynchronously with this picker passed along, and the verdict is
    // reached inside the callback.
    StoredSecret::load(
        StoredSecret::privatePassword, this, [this, entry, refuse](const StoredSecret::Loaded& stored) {
            if (!stored.ok()) {
                // The folder stays closed; tapping it again tries again.
                (new ui::AlertView(QStringLiteral("Attention!"), stored.error, nullptr, QStringLiteral("Ok"),
                                   {}))
                    ->show();
                return;
            }
            // The picker only checks the entry; it never stores it as the new password.
            const auto verdict = SecretCheck::check(stored, StoredSecret::privatePassword, entry);
            if (verdict.match == SecretCheck::Match::None) {
                refuse(SecretCheck::refusal(verdict, key("enter_wrong_alert_message")));
                return;
            }
            enterFolder(m_privatePath);
        });
}

// --- New folder ---

void PasteViewController::btnAddNewFolderClicked() {
    auto* nav = navigationController();
    // No prompt is shown without a stack to push it on or the shared state it writes.
    if (!nav || !appDelegate)
        return;
    // The picker variant sets isPasteFolder, so the name comes back as ADDPASTEFOLDER to this
    // object's observer.
    NamePromptFlow::startPickerFolder(nav, *objNewFolder, pastePath);
}

void PasteViewController::AddFolderToDocument(const fnd::Notification& notification) {
    // Every live picker hears the name; only the one whose prompt sent it acts.
    if (!objNewFolder ||
        notification.userInfo.value(QStringLiteral("sender")).value<QObject*>() != objNewFolder.get())
        return;
    const QString name = notification.object.toString();
    if (name.isEmpty())
        return;
    // newFolderPath keeps the new folder under the documents root; an unusable name becomes an
    // unusableName failure rather than a silent return.
    const auto path = NameConfirmation::newFolderPath(pastePath, name);
    const LibraryEditor::EditResult result =
        path ? LibraryEditor::makeFolder(*path) : LibraryEditor::EditResult::unusableName();
    // The listing is re-read even on failure, then the failure is reported with the typed name and
    // the editor's reason.
    getAlltheFilesAndFolderFromDirectory();
    if (!result.ok)
        NotDoneReport::show({{name, result.error}});
}

// --- Paste here ---

void PasteViewController::showAlert() {
    if (alertPaste && alertPaste->isVisible())
        return;
    // "No" is the cancel button and "Yes" the first other button, which arrives as index 1.
    alertPaste = new ui::AlertView(key("paste_pasteAlert_title"), key("paste_pasteAlert_message"), this,
                                   key("alert_btnNo"), {key("alert_btnYes")});
    alertPaste->show();
}

void PasteViewController::alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index) {
    if (alert == m_privateAlert) {
        // Cleared first so a later tap can open a new password alert.
        m_privateAlert = nullptr;
        ui::TextField* field = alert->textFieldAtIndex(0);
        const QString entry = field ? field->text() : QString();
        // The field is emptied once read, so the typed password does not stay in the alert.
        if (field)
            field->clear();
        // Only OK (index 1) checks the entry; Cancel just drops it.
        if (index != 1)
            return;
        checkPrivatePassword(entry);
        return;
    }
    // The paste alert acts only on Yes; any other alert or index is ignored.
    if (alert == alertPaste && index == 1)
        pasteConfirmed();
}

void PasteViewController::pasteConfirmed() {
    if (!appDelegate)
        return;
    switch (PasteFlow::source()) {
    case LocalPaste:
        // A local paste does not dismiss here; SaveTheCurrenPath closes the picker only after the
        // paste succeeded.
        SaveTheCurrenPath();
        return;
    case DropboxFile:
        if (auto* receiver = delegate.get())
            receiver->DownoloadingTheDropBoxFile(pastePath);
        break;
    case SugarSyncRootFile:
    case SugarSyncFolderFile:
        if (auto* receiver = delegate.get())
            receiver->DownoloadingTheSugarSuyncFile(pastePath);
        break;
    // Any other source does nothing and leaves the picker open.
    default:
        return;
    }
    // A cloud download closes the picker without "CHANGEVIEW": the main list is unchanged.
    m_closing = true;
    dismissViewControllerAnimated(true);
}

void PasteViewController::SaveTheCurrenPath() {
    if (m_pasting || !appDelegate)
        return;
    m_pasting = true;
    showIndicatorinView(QStringLiteral("Loading"));
    // The post runs on a later run-loop turn, after the indicator has been requested.
    fnd::RunLoop::after(
        this, 0,
        [this] {
            m_pasting = false;
            // post returns whether the main list did the paste.
            const bool pasted = PasteFlow::post(pastePath);
            // m_busy, the hold from holdActivityIndicator, is released whichever way the paste
            // went.
            m_busy.release();
            // A refused paste was explained by the main list; the picker stays for another choice.
            if (!pasted)
                return;
            getAlltheFilesAndFolderFromDirectory();
            // A successful paste shows the refreshed folder for kCloseDelay before the picker
            // closes.
            fnd::RunLoop::after(
                this, kCloseDelay, [this] { dismissViewController(); }, kCloseTag);
        },
        kPasteTag);
}

void PasteViewController::showIndicatorinView(const QString& title) {
    if (appDelegate)
        m_busy = appDelegate->holdActivityIndicator(view(), title);
}

void PasteViewController::dismissViewController() {
    if (m_closing)
        return;
    m_closing = true;
    // A delayed close that is still pending is cancelled so it cannot run after this one.
    fnd::RunLoop::cancel(this, kCloseTag);
    fnd::NotificationCenter::defaultCenter().post(Notice::CHANGEVIEW);
    dismissViewControllerAnimated(true);
}

// --- Rotation ---

bool PasteViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    // Autorotation is off while the ORIENTATION setting is true.
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}

void PasteViewController::willRotateToInterfaceOrientationDuration(fnd::Orientation, double) {
    // Rows are rebuilt for the new width both before and after the turn.
    if (tblFilesAndFolder)
        tblFilesAndFolder->reloadData();
}

void PasteViewController::didRotateFromInterfaceOrientation(fnd::Orientation) {
    if (tblFilesAndFolder)
        tblFilesAndFolder->reloadData();
}
