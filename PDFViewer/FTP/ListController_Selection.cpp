/*
 * Handles edit mode and selection for the folder screen. Editing() toggles the mode and always
 * empties arrTemp and turns the transfer buttons off first. Select All enters edit mode if needed,
 * selects every row of both sections and copies their entries into arrTemp in display order.
 */
#include "FTP/ListController.h"

#include "common/LocalizedKey.h"
#include "foundation/Localized.h"
#include "ui/BarButtonItem.h"

// --- Edit mode and selection ---

void ListController::setTransferButtonsEnabled(bool enabled) {
    if (btnDownload)
        btnDownload->setEnabled(enabled);
    if (btnRemove)
        btnRemove->setEnabled(enabled);
}

void ListController::enterEditMode() {
    btnEdit->setTitle(key("navigation_btnDone"));
    setEditingAnimated(true, true);
    tableView->setEditing(true, true);
    tableView->reloadData();
}

void ListController::leaveEditMode() {
    setEditingAnimated(false, true);
    tableView->setEditing(false, true);
    tableView->reloadData();
    btnEdit->setTitle(key("navigation_btnEdit"));
}

void ListController::Editing() {
    arrTemp.clear();
    setTransferButtonsEnabled(false);
    if (isEditing())
        leaveEditMode();
    else
        enterEditMode();
}

void ListController::btnSelectAllClicked() {
    arrTemp.clear();
    if (!isEditing())
        enterEditMode();
    else
        tableView->reloadData();
    // Folders first, then files, each in the order shown.
    for (int section = 0; section < 2; ++section)
        for (int row = 0; row < tableViewNumberOfRowsInSection(tableView, section); ++row) {
            tableView->selectRowAtIndexPath({section, row}, false, ui::TableView::ScrollPosition::None);
            arrTemp.append(*entryAt({section, row}));
        }
    setTransferButtonsEnabled(!arrTemp.isEmpty());
}
