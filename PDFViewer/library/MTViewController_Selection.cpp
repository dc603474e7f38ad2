#include "library/MTViewController.h"

#include "foundation/Localized.h"
#include "shell/MTAppDelegate.h"
#include "ui/SegmentedControl.h"
#include "ui/Toolbar.h"

namespace {
QString key(const char* k) { return fnd::Localized::string(QLatin1String(k)); }
} // namespace

void MTViewController::selectRowInEditMode(const ui::IndexPath& ip) {
    const FileEntry& entry = ip.section == 0 ? arrDictFolder.at(ip.row) : arrDictFiles.at(ip.row);
    if (!arrTemp.contains(entry.filename))
        arrTemp << entry.filename;
}

void MTViewController::tableViewDidDeselectRowAtIndexPath(ui::TableView*, const ui::IndexPath& ip) {
    if (!isEditing)
        return;
    const FileEntry& entry = ip.section == 0 ? arrDictFolder.at(ip.row) : arrDictFiles.at(ip.row);
    arrTemp.removeAll(entry.filename);
}

void MTViewController::Editing() {
    isEditing = !isEditing;
    if (appDelegate)
        appDelegate->normalMode = isEditing;
    setEditingAnimated(isEditing, true);
    tableViewFilesndFolder->setEditing(isEditing, true);
    segementbar->setTitleForSegmentAtIndex(key(isEditing ? "navigation_btnDone" : "navigation_btnEdit"), 1);
    fileOperationView->setVisible(isEditing);
    toolbar->setVisible(!isEditing);
    if (!isEditing) {
        arrTemp.clear();
        selecetedAll = false;
    }
}
