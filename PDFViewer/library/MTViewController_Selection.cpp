#include "common/ReservedFolders.h"
#include "common/ThemePalette.h"
#include "library/MTViewController.h"

#include "common/Utility.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "library/LibraryEditor.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/SegmentedControl.h"
#include "ui/Toolbar.h"

using fnd::FileOps;

namespace {
QString key(const char* k) {
    return fnd::Localized::string(QLatin1String(k));
}
} // namespace

void MTViewController::zipSelection() {
    ZipbtnClicked();
}
void MTViewController::mailSelection() {
    EmalBtnClicked();
}

// --- Edit bar ---

void MTViewController::setUpEditBarAndSwipePanel() {
    auto* bar = static_cast<ui::Toolbar*>(fileOperationView.data());
    const auto item = [this](const char* image, const char* name, std::function<void()> action) {
        auto* b = new ui::BarButtonItem(ui::Image::named(QLatin1String(image)),
                                        ui::BarButtonItem::Style::Plain, this);
        b->setToolTip(QLatin1String(name));
        b->onTap = [action = std::move(action)](ui::BarButtonItem*) { action(); };
        return b;
    };
    const auto flex = [this] {
        return new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace, this);
    };
    btnSelectAllItem = item("editbar-selectall.png", "Select All", [this] { btnSelectAll(); });
    deleteTheDocument = item("editbar-delete.png", "Delete", [this] { DelateTheDocument(); });
    btnMove = item("editbar-move.png", "Move", [this] { BtnMoveClicked(); });
    btnCopyPath = item("editbar-copy.png", "Copy", [this] { copyThePath(); });
    btnEmail = item("editbar-mail.png", "E-mail", [this] { mailSelection(); });
    btnZip = item("editbar-zip.png", "Zip", [this] { zipSelection(); });
    btnRename = item("editbar-rename.png", "Rename", [this] { RenameTheDocuMentType(); });
    btnOpenDoc = item("editbar-openin.png", "Open In", [this] { openDocinOtherApp(btnOpenDoc.data()); });
    btnUploadFileDB =
        item("editbar-upload.png", "Upload", [this] { uploadFileToClound(btnUploadFileDB->widget()); });
    // Nine buttons fit a portrait phone only when narrow; wider bars spread them out.
    const bool phone = !fnd::Device::isPad();
    QList<ui::BarButtonItem*> items{btnSelectAllItem.data()};
    for (ui::BarButtonItem* b : editBarButtons())
        items << flex() << b;
    if (phone)
        for (ui::BarButtonItem* b : items)
            if (!b->isSpace())
                b->setWidth(26);
    bar->setItems(items);
    bar->setTintColor(ThemePalette::tint());
    buildSideSwipeView();
}

QList<ui::BarButtonItem*> MTViewController::editBarButtons() const {
    return {deleteTheDocument, btnMove,    btnCopyPath,    btnEmail, btnZip,
            btnRename,         btnOpenDoc, btnUploadFileDB};
}

void MTViewController::setTheFilemanagesButtons(const QStringList& names) {
    const bool any = !names.isEmpty();
    for (ui::BarButtonItem* b : {deleteTheDocument.data(), btnMove.data(), btnCopyPath.data(), btnZip.data()})
        b->setEnabled(any);
    btnRename->setEnabled(names.size() == 1);
    bool mail = any, openIn = any;
    bool fileSeen = false;
    for (const QString& name : names) {
        const auto path = FileOps::childPath(currentPath, name);
        if (!path || !FileOps::exists(*path))
            continue;
        if (FileOps::isDirectory(*path)) {
            mail = openIn = false;
        } else {
            if (fileSeen)
                openIn = false;
            fileSeen = true;
        }
    }
    btnEmail->setEnabled(mail);
    btnUploadFileDB->setEnabled(mail);
    btnOpenDoc->setEnabled(openIn);
}

// --- Edit mode ---

void MTViewController::Editing() {
    hideSwipeViewAtOnce();
    if (!isEditing) {
        if (appDelegate)
            appDelegate->normalMode = true;
        isEditing = true;
        fileOperationView->show();
        fileOperationView->raise();
        toolbar->hide();
        for (ui::BarButtonItem* b : editBarButtons())
            b->setEnabled(false);
        arrTemp.clear();
        segementbar->setTitleForSegmentAtIndex(key("navigation_btnDone"), 1);
        setEditingAnimated(true, true);
        tableViewFilesndFolder->setEditing(true, true);
        return;
    }
    // Leaving keeps arrTemp: every operation fills it afresh.
    isEditing = false;
    selecetedAll = false;
    if (appDelegate)
        appDelegate->normalMode = false;
    fileOperationView->hide();
    setEditingAnimated(false, true);
    toolbar->show();
    tableViewFilesndFolder->setEditing(false, true);
    segementbar->setTitleForSegmentAtIndex(key("navigation_btnEdit"), 1);
}

void MTViewController::setEditingAnimated(bool editing, bool animated) {
    if (tableViewFilesndFolder)
        tableViewFilesndFolder->setAllowsMultipleSelectionDuringEditing(editing);
    ui::ViewController::setEditingAnimated(editing, animated);
}

bool MTViewController::isSpecialRow(const ui::IndexPath& ip) const {
    const FileEntry* entry = entryAt(ip);
    return ip.section == 0 && entry &&
           ReservedFolders::isSpecialFolder(FileOps::appendingPathComponent(currentPath, entry->filename));
}

const FileEntry* MTViewController::entryAt(const ui::IndexPath& ip) const {
    const QList<FileEntry>& rows = ip.section == 0 ? arrDictFolder : arrDictFiles;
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
    if (const FileEntry* entry = entryAt(ip))
        arrTemp.removeAll(entry->filename);
    fileOperationView->setVisible(isEditing);
    toolbar->setVisible(!isEditing);
    setTheFilemanagesButtons(arrTemp);
    selecetedAll = false;
}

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
