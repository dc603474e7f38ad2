/*
 * Keeps one pending path in a function-local static that all three calls share, and remember
 * overwrites it. openWaitingIn leads toward the file's folder by pushing that folder's list. When
 * the list on screen is the file's own folder, it clears the path and selects the file's row after
 * a zero delay.
 */
#include "library/PrivateHandOver.h"

#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "library/MTViewController.h"
#include "ui/NavigationController.h"

#include <QPointer>

using fnd::FileOps;

namespace {
QString& waiting() {
    static QString path;
    return path;
}
} // namespace

void PrivateHandOver::remember(const QString& path) {
    waiting() = path;
}

bool PrivateHandOver::isWaiting() {
    return !waiting().isEmpty();
}

void PrivateHandOver::openWaitingIn(MTViewController& list) {
    const QString folder = FileOps::deletingLastPathComponent(waiting());
    if (waiting().isEmpty())
        return;
    // A list outside the private folder on screen: the user turned back at its password.
    if (!FileOps::isInside(fnd::Paths::privateFolder(), list.folderPath())) {
        waiting().clear();
        return;
    }
    // A list that is not above the file's folder leaves the path waiting for a later list.
    if (!FileOps::isInside(list.folderPath(), folder))
        return;
    // Canonical forms are compared, so two spellings of the same folder count as one.
    if (FileOps::canonical(folder) != FileOps::canonical(list.folderPath())) {
        if (auto* nav = list.navigationController()) {
            auto deeper = std::make_unique<MTViewController>();
            deeper->setCurrentPath(folder);
            // The path stays waiting; only the file's folder is pushed.
            nav->pushViewController(std::move(deeper), true);
        }
        return;
    }
    // std::exchange takes the path and clears it in one step, so the file is opened at most once.
    const QString name = FileOps::lastPathComponent(std::exchange(waiting(), {}));
    QPointer<MTViewController> shown(&list);
    // Once the list stands on screen, as the user would tap it.
    fnd::RunLoop::after(&list, 0, [shown, name] {
        if (!shown || !shown->table())
            return;
        // The name is matched against fileEntries and the row is selected in section 1. A name
        // that is no longer listed opens nothing.
        for (int row = 0; row < shown->fileEntries().size(); ++row)
            if (shown->fileEntries().at(row).filename == name) {
                shown->tableViewDidSelectRowAtIndexPath(shown->table(), {1, row});
                return;
            }
    });
}
