#include "library/MTViewController.h"

#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include "settings/PrivateEnterPassWordViewController.h"
#include "shell/MTAppDelegate.h"
#include "shell/PendingScreen.h"
#include "ui/NavigationController.h"

#include <QFileInfo>

using fnd::FileOps;
using fnd::Paths;

// A tap on a row outside edit mode opens what the row stands for.
void MTViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) {
    if (isEditing) {
        selectRowInEditMode(ip);
        return;
    }
    const FileEntry& entry = ip.section == 0 ? arrDictFolder.at(ip.row) : arrDictFiles.at(ip.row);
    table->deselectRowAtIndexPath(ip, true);
    if (ip.section != 0)
        return; // documents open with the document viewers
    auto* nav = navigationController();
    if (!nav)
        return;
    const QString path = FileOps::appendingPathComponent(currentPath, entry.filename);
    if (Paths::isSame(path, Paths::privateFolder()) && appDelegate && appDelegate->checkHasPassword()) {
        auto gate = std::make_unique<PrivateEnterPassWordViewController>();
        gate->setPrivatePasswordType(0);
        nav->pushViewController(std::move(gate), true);
        return;
    }
    if (Paths::isSame(path, Paths::recents())) {
        nav->pushViewController(std::make_unique<PendingScreen>(QStringLiteral("Recents")), true);
        return;
    }
    const QFileInfo info(path);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return;
    auto list = std::make_unique<MTViewController>();
    list->setCurrentPath(path);
    nav->pushViewController(std::move(list), true);
}
