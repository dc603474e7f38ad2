/*
 * Copy, move, rename, delete and new-folder actions of the library list. Copy and move turn the
 * selected names in arrTemp into child paths of currentPath and hand them to PasteFlow; a
 * destination or folder name posted back is acted on by the list whose claim succeeds, while other
 * lists only relist when loaded. Edits run through a LibraryEditor bound to the app delegate's
 * recent-file array, with a callback that removes a PDF's plist, and synchronizeArray persists
 * that array afterwards. Each action ends by relisting, and anything not done is reported in one
 * alert built by NotDoneReport.
 */
#include "common/LocalizedKey.h"
#include "common/NoticeAlert.h"
#include "library/MTViewController.h"
#include "shared/NameConfirmation.h"
#include "shared/NamePromptFlow.h"
#include "shared/PasteFlow.h"
#include "shared/SyncReply.h"

#include "common/Utility.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "shared/AddNewFolderViewController.h"
#include "shared/LibraryEditor.h"
#include "shared/NotDoneReport.h"
#include "shared/PasteViewController.h"
#include "shell/MTAppDelegate.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/Toolbar.h"

#include <QDir>

using fnd::FileOps;
using fnd::Paths;

// --- Copy and move ---

void MTViewController::copyThePath() {
    startPaste(PasteKind::Copy);
}

void MTViewController::BtnMoveClicked() {
    startPaste(PasteKind::Move);
}

void MTViewController::getTheSourcePath() {
    // Restarts the flow with whatever kind PasteFlow currently holds rather than a fixed copy or
    // move.
    startPaste(PasteFlow::kind());
}

void MTViewController::startPaste(int kind) {
    // Edit mode is left, on the controller and the table, before the picker flow starts.
    setEditingAnimated(false, true);
    tableViewFilesndFolder->setEditing(false, true);
    QStringList paths;
    // A name that childPath rejects is dropped, so paths can be shorter than the selection.
    for (const QString& name : std::as_const(arrTemp))
        if (const auto path = FileOps::childPath(currentPath, name))
            paths << *path;
    PasteFlow::start(*this, *objpaste, PasteFlow::Kind(kind), paths);
}

void MTViewController::pasteDataPosted(const fnd::Notification& n) {
    // When claim succeeds this list performs the paste; otherwise it only rereads its folder, and
    // only when its view is loaded.
    if (n.context->claim())
        pasteDocpath(n.object.toString());
    else if (isViewLoaded())
        getAlltheFilesAndFolderFromDirectory();
}

void MTViewController::pasteDocpath(const QString& destination) {
    // With no destination or no app delegate nothing is pasted and the pending list is left
    // untouched.
    if (destination.isEmpty() || !appDelegate)
        return;
    const QStringList pending = PasteFlow::pending();
    // Nothing pending counts as success: the reply is sent and the folder is reread.
    if (pending.isEmpty()) {
        SyncReply::succeeded();
        getAlltheFilesAndFolderFromDirectory();
        return;
    }
    LibraryEditor editor(appDelegate->arrRecentFile,
                         [this](const QString& pdf) { appDelegate->removeThePlistFile(pdf); });
    // The third argument is true for a move, so the editor moves rather than copies.
    const auto result = editor.paste(pending, destination, PasteFlow::kind() == PasteKind::Move);
    // The recent-file array is persisted only when the paste changed it.
    if (result.recentChanged)
        appDelegate->synchronizeArray();
    getAlltheFilesAndFolderFromDirectory();
    // Only what was not done stays pending for another try; one alert says what and why.
    PasteFlow::keep(result.pending);
    if (result.succeeded()) {
        PasteFlow::done();
        return;
    }
    // The refusal picks the alert: pasting onto the same path, into the same folder, or a plain
    // report of what was not done.
    switch (result.refusal) {
    case LibraryEditor::Refusal::SamePath:
        showAlertAndWithMessage(
            key("paste_pasteAlertSamePath_title"),
            NotDoneReport::message(key("paste_pasteAlertSamePath_message"), result.notDone));
        break;
    case LibraryEditor::Refusal::SameFolder:
        showAlertAndWithMessage(
            key("alert_Attention"),
            NotDoneReport::message(key("paste_pasteAlertSameFolder_message"), result.notDone));
        break;
    case LibraryEditor::Refusal::None:
        showAlertAndWithMessage(NotDoneReport::title(), NotDoneReport::message(result.notDone));
        break;
    }
}

// --- Rename ---

void MTViewController::RenameTheDocuMentType() {
    // Rename acts on the first selected name only; an empty selection does nothing.
    if (arrTemp.isEmpty())
        return;
    NamePromptFlow::startRename(navigationController(), *objAddNewFolder, currentPath, arrTemp.first(), this);
}

void MTViewController::renameTheFileWithPath(const QString& newName) {
    // Folder and old name come from the app delegate's strFullPath and strChangeName, not from
    // currentPath.
    if (newName.isEmpty() || !appDelegate)
        return;
    // The selection is cleared before the edit, so a failed rename also leaves nothing selected.
    arrTemp.clear();
    const QString folder = appDelegate->strFullPath;
    const auto from = FileOps::childPath(folder, appDelegate->strChangeName);
    const auto to = FileOps::childPath(folder, newName);
    LibraryEditor editor(appDelegate->arrRecentFile,
                         [this](const QString& pdf) { appDelegate->removeThePlistFile(pdf); });
    const LibraryEditor::EditResult result =
        from && to ? editor.rename(*from, *to) : LibraryEditor::EditResult::unusableName();
    if (result.ok)
        appDelegate->synchronizeArray();
    getAlltheFilesAndFolderFromDirectory();
    if (!result.ok)
        showAlertAndWithMessage(NotDoneReport::title(),
                                NotDoneReport::message({{appDelegate->strChangeName, result.error}}));
}

// --- Delete ---

void MTViewController::DelateTheDocument() {
    // Only asks; no file is touched here, and the alert is kept in alertRemove.
    alertRemove = new ui::AlertView(key("mtview_deleteAlert_title"),
                                    key("Do you really want to remove file from the app?"), this,
                                    key("alert_btnNo"), {key("alert_btnYes")});
    alertRemove->show();
}

void MTViewController::removeFile() {
    QStringList removed;
    QList<NotDoneItem> notDone;
    if (appDelegate) {
        LibraryEditor editor(appDelegate->arrRecentFile,
                             [this](const QString& pdf) { appDelegate->removeThePlistFile(pdf); });
        // Each selected name is removed on its own, so one failure does not stop the rest.
        for (const QString& name : std::as_const(arrTemp)) {
            const auto path = FileOps::childPath(currentPath, name);
            const LibraryEditor::EditResult result =
                path ? editor.remove(*path) : LibraryEditor::EditResult::unusableName();
            if (result.ok)
                removed << name;
            else
                notDone.append({name, result.error});
        }
        // The recent-file array is persisted once after the loop, even when nothing was removed.
        appDelegate->synchronizeArray();
    }
    // Prunes the in-memory rows without rereading the folder; removing "a.pdf" from two file rows
    // leaves one.
    const auto drop = [&](QList<FileEntry>& rows) {
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const FileEntry& e) { return removed.contains(e.filename); }),
                   rows.end());
    };
    // Only the row lists flagged by isContainDir and isContaainFile are pruned; both flags are
    // reset below.
    if (isContainDir)
        drop(arrDictFolder);
    if (isContaainFile)
        drop(arrDictFiles);
    arrTemp.clear();
    fileOperationView->hide();
    toolbar->show();
    isContainDir = isContaainFile = false;
    // In edit mode the folder is reread and Editing is called again.
    if (isEditing) {
        getAlltheFilesAndFolderFromDirectory();
        Editing();
    }
    if (!notDone.isEmpty())
        showAlertAndWithMessage(NotDoneReport::title(), NotDoneReport::message(notDone));
}

// --- New folder ---

void MTViewController::addFolderPosted(const fnd::Notification& n) {
    if (n.context->claim())
        addNewFolderToDocumentDirectory(n.object.toString());
    else if (isViewLoaded())
        getAlltheFilesAndFolderFromDirectory();
}

void MTViewController::addNewFolderToDocumentDirectory(const QString& name) {
    // takeFolder gives the folder the prompt was started for; an empty result means there is none,
    // and nothing is made.
    const QString folder = NamePromptFlow::takeFolder();
    if (folder.isEmpty())
        return;
    // newFolderPath can reject the name, which gives unusableName instead of a new folder.
    const auto path = NameConfirmation::newFolderPath(folder, name);
    const LibraryEditor::EditResult result =
        path ? LibraryEditor::makeFolder(*path) : LibraryEditor::EditResult::unusableName();
    getAlltheFilesAndFolderFromDirectory();
    if (!result.ok)
        showAlertAndWithMessage(NotDoneReport::title(), NotDoneReport::message({{name, result.error}}));
}

// --- Bars after the picker ---

void MTViewController::changeView() {
    // Closes any password box the opener holds before the bars are restored.
    popView();
    fileOperationView->hide();
    toolbar->show();
    // The folder is reread only when the view is loaded and on screen.
    if (isViewLoaded() && isOnScreen())
        getAlltheFilesAndFolderFromDirectory();
}

// The one way a list tells the user what went wrong: the operation's own words.
void MTViewController::showAlertAndWithMessage(const QString& title, const QString& message) {
    NoticeAlert::show(title, message);
}

QStringList MTViewController::gethelistOfFileFromTheDirectory(const QString& folder) const {
    // Without an app delegate the list is empty.
    return appDelegate ? appDelegate->gethelistOfFileFromTheDirectory(folder) : QStringList();
}
