#include "library/MTViewController.h"

#include "foundation/FileOps.h"

#include <QDir>

using fnd::FileOps;

void MTViewController::changeView() {
    if (isViewLoaded() && isOnScreen())
        getAlltheFilesAndFolderFromDirectory();
}

void MTViewController::addNewFolderToDocumentDirectory(const QString& name) {
    if (const auto path = FileOps::descendantPath(currentPath, name.trimmed()); path && !FileOps::exists(*path))
        QDir().mkpath(*path);
    getAlltheFilesAndFolderFromDirectory();
}

void MTViewController::pasteDocpath(const QString&) {
    // Copy and move arrive with the file operations; until then nothing is pasted
    // and the picker hears that (isSuccuessFullyCopied stays NO).
}

void MTViewController::renameTheFileWithPath(const QString&) {
    // Renaming comes with the file operations.
}
