/*
 * Handles multi-row selection in the file list: entering and leaving edit mode, tracking the
 * picked names in arrTemp, and sending edit-bar taps to the file operations. Taps on the bar go
 * through a table of member pointers indexed by EditBar::Action, and each operation then reads
 * arrTemp. selectRowInEditMode, the deselect handler and btnSelectAll keep arrTemp in step with
 * the table's selection, and special folders are never added to it. Section 0 rows come from
 * arrDictFolder and all other rows from arrDictFiles. After each change, setTheFilemanagesButtons
 * enables the bar's buttons to match the current names.
 */
#include "common/LocalizedKey.h"
#include "common/ReservedFolders.h"
#include "library/MTViewController.h"

#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "library/EditBar.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/SegmentedControl.h"
#include "ui/Toolbar.h"

using fnd::FileOps;

// These two wrappers take no arguments, which lets them sit in the edit bar's member-pointer
// table.
void MTViewController::zipSelection() {
    ZipbtnClicked();
}
void MTViewController::mailSelection() {
    EmalBtnClicked();
}

// --- Edit bar ---

void MTViewController::setUpEditBarAndSwipePanel() {
    // In the order of `EditBar::Action`; open-in and upload open from the tapped button.
    static constexpr void (MTViewController::*kActions[])() = {
        &MTViewController::btnSelectAll,         &MTViewController::DelateTheDocument,
        &MTViewController::BtnMoveClicked,       &MTViewController::copyThePath,
        &MTViewController::mailSelection,        &MTViewController::zipSelection,
        &MTViewController::RenameTheDocuMentType};
    // OpenIn and Upload need the tapped button as an anchor, so they are handled before the table
    // lookup. Every other action indexes kActions by its integer value, so those enum values must
    // follow the table's seven entries in the same order.
    m_editBar->onTap = [this](EditBar::Action action, ui::BarButtonItem* sender) {
        if (action == EditBar::Action::OpenIn)
            openDocinOtherApp(sender);
        else if (action == EditBar::Action::Upload)
            uploadFileToClound(sender->widget());
        else
            (this->*kActions[int(action)])();
    };
    m_selectAllItem = m_editBar->button(EditBar::Action::SelectAll);
    deleteTheDocument = m_editBar->button(EditBar::Action::Delete);
    btnMove = m_editBar->button(EditBar::Action::Move);
    btnCopyPath = m_editBar->button(EditBar::Action::Copy);
    btnEmail = m_editBar->button(EditBar::Action::Mail);
    btnZip = m_editBar->button(EditBar::Action::Zip);
    btnRename = m_editBar->button(EditBar::Action::Rename);
    btnOpenDoc = m_editBar->button(EditBar::Action::OpenIn);
    btnUploadFileDB = m_editBar->button(EditBar::Action::Upload);
    buildSideSwipeView();
}

QList<ui::BarButtonItem*> MTViewController::editBarButtons() const {
    return m_editBar->operationButtons();
}

// enableFor gets currentPath along with the names, so the choice of buttons can depend on what
// each name is in the folder shown.
void MTViewController::setTheFilemanagesButtons(const QStringList& names) {
    m_editBar->enableFor(names, currentPath);
}

// --- Edit mode ---

void MTViewController::Editing() {
    // An open swipe panel closes at once, without animation, whether edit mode is being entered or
    // left.
    hideSwipeViewAtOnce();
    // Entering edit mode shows the operation view in place of the toolbar and disables every bar
    // button until a row is picked. It empties the selection and relabels segment 1 as Done.
    if (!isEditing) {
        if (appDelegate)
            appDelegate->normalMode = true;
        isEditing = true;
        fileOperationView->show();
        fileOperationView->raise();
        toolbar->hide();
        m_editBar->disableAll();
        arrTemp.clear();
        segementbar->setTitleForSegmentAtIndex(key("navigation_btnDone"), 1);
        setEditingAnimated(true, true);
        tableViewFilesndFolder->setEditing(true, true);
        return;
    }
    // Leaving keeps arrTemp: every operation fills it afresh.
    isEditing = false;
    // Any earlier select-all is forgotten, so the next Select All press selects rather than
    // clears.
    selecetedAll = false;
    if (appDelegate)
        appDelegate->normalMode = false;
    fileOperationView->hide();
    setEditingAnimated(false, true);
    toolbar->show();
    tableViewFilesndFolder->setEditing(false, true);
    segementbar->setTitleForSegmentAtIndex(key("navigation_btnEdit"), 1);
}

// Multiple selection is allowed only while editing; the base class then applies the editing state
// itself.
void MTViewController::setEditingAnimated(bool editing, bool animated) {
    if (tableViewFilesndFolder)
        tableViewFilesndFolder->setAllowsMultipleSelectionDuringEditing(editing);
    ui::ViewController::setEditingAnimated(editing, animated);
}

// Only section 0 can hold special rows. The row must exist, and its name joined to currentPath
// must be a reserved special folder.
bool MTViewController::isSpecialRow(const ui::IndexPath& ip) const {
    const FileEntry* entry = entryAt(ip);
    return ip.section == 0 && entry &&
           ReservedFolders::isSpecialFolder(FileOps::appendingPathComponent(currentPath, entry->filename));
}

const FileEntry* MTViewController::entryAt(const ui::IndexPath& ip) const {
    const QList<FileEntry>& rows = ip.section == 0 ? arrDictFolder : arrDictFiles;
    // A row outside the list gives nullptr; for example, row 3 of a two-entry list.
    return ip.row >= 0 && ip.row < rows.size() ? &rows[ip.row] : nullptr;
}

std::optional<ui::IndexPath> MTViewController::tableViewWillSelectRowAtIndexPath(ui::TableView*,
                                                                                 const ui::IndexPath& ip) {
    // A special folder cannot be picked for an operation.
    if (isEditing && isSpecialRow(ip))
        return std::nullopt;
    // While the side-swipe panel shows, a tap on a row only closes it.
    if (!isEditing && isSwipeViewShowing()) {
        hideSwipeViewAnimation();
        return std::nullopt;
    }
    return ip;
}

// Rows that are missing or special are ignored. A name already in arrTemp is not added again, so
// each name appears once, in the order it was picked.
void MTViewController::selectRowInEditMode(const ui::IndexPath& ip) {
    const FileEntry* entry = entryAt(ip);
    if (!entry || isSpecialRow(ip))
        return;
    if (!arrTemp.contains(entry->filename))
        arrTemp << entry->filename;
    fileOperationView->show();
    fileOperationView->raise();
    toolbar->hide();
    setTheFilemanagesButtons(arrTemp);
}

void MTViewController::tableViewDidDeselectRowAtIndexPath(ui::TableView*, const ui::IndexPath& ip) {
    hidePanels();
    // Removes every copy of the name. Whether the operation view or the toolbar shows then follows
    // isEditing.
    if (const FileEntry* entry = entryAt(ip))
        arrTemp.removeAll(entry->filename);
    fileOperationView->setVisible(isEditing);
    toolbar->setVisible(!isEditing);
    setTheFilemanagesButtons(arrTemp);
    // The selection is no longer complete, so the next Select All press selects everything again.
    selecetedAll = false;
}

// Toggles between all and none. arrTemp is emptied and the table reloaded first, so a second press
// leaves nothing in arrTemp. A first press adds and selects each non-special row of both sections;
// for example, 3 folders (one special) and 2 files give 4 names.
void MTViewController::btnSelectAll() {
    arrTemp.clear();
    segementbar->setTitleForSegmentAtIndex(key("navigation_btnDone"), 1);
    setEditingAnimated(true, true);
    tableViewFilesndFolder->setEditing(true, true);
    tableViewFilesndFolder->reloadData();
    fileOperationView->show();
    fileOperationView->raise();
    if (selecetedAll) {
        selecetedAll = false;
    } else {
        selecetedAll = true;
        for (int section = 0; section < 2; ++section) {
            const QList<FileEntry>& rows = section == 0 ? arrDictFolder : arrDictFiles;
            for (int row = 0; row < rows.size(); ++row) {
                if (isSpecialRow({section, row}))
                    continue;
                arrTemp << rows[row].filename;
                tableViewFilesndFolder->selectRowAtIndexPath({section, row}, true,
                                                             ui::TableView::ScrollPosition::None);
            }
        }
    }
    setTheFilemanagesButtons(arrTemp);
}
