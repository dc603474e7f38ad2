#include "library/MTViewController.h"

#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "library/AddNewFolderViewController.h"
#include "library/LibraryEditor.h"
#include "library/NotDoneReport.h"
#include "library/PasteViewController.h"
#include "shell/MTAppDelegate.h"
#include "shell/Utility.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/Toolbar.h"

#include <QDir>

using fnd::FileOps;
using fnd::Paths;

namespace {
QString key(const char* k) {
    return fnd::Localized::string(QLatin1String(k));
}

} // namespace

// --- Copy and move ---

void MTViewController::copyThePath() {
    if (appDelegate)
        appDelegate->DocumentType = 0;
    getTheSourcePath();
}

void MTViewController::BtnMoveClicked() {
    if (appDelegate)
        appDelegate->DocumentType = 1;
    getTheSourcePath();
}

void MTViewController::getTheSourcePath() {
    setEditingAnimated(false, true);
    tableViewFilesndFolder->setEditing(false, true);
    if (!appDelegate)
        return;
    appDelegate->arrCopyPathWithName.clear();
    for (const QString& name : std::as_const(arrTemp))
        if (const auto path = FileOps::childPath(currentPath, name))
            appDelegate->arrCopyPathWithName << *path;
    appDelegate->PasteFile = 0;
    auto stack = std::make_unique<ui::NavigationController>(objpaste.get());
    stack->navigationBar()->setBackgroundImage(ui::Image::named(QStringLiteral("navigationbar-ipad.png")));
    if (fnd::Device::isPad())
        stack->navigationBar()->setTintColor(Utility::getColor(QStringLiteral("5193ce")));
    stack->setModalPresentationStyle(ui::ViewController::PresentationStyle::FullScreen);
    presentViewController(std::move(stack), true);
}

void MTViewController::pasteDataPosted(const fnd::Notification& n) {
    if (n.context->claim())
        pasteDocpath(n.object.toString());
    else if (isViewLoaded())
        getAlltheFilesAndFolderFromDirectory();
}

void MTViewController::pasteDocpath(const QString& destination) {
    if (destination.isEmpty() || !appDelegate)
        return;
    if (appDelegate->arrCopyPathWithName.isEmpty()) {
        appDelegate->isSuccuessFullyCopied = true;
        getAlltheFilesAndFolderFromDirectory();
        return;
    }
    LibraryEditor editor(appDelegate->arrRecentFile,
                         [this](const QString& pdf) { appDelegate->removeThePlistFile(pdf); });
    const auto result =
        editor.paste(appDelegate->arrCopyPathWithName, destination, appDelegate->DocumentType == 1);
    if (result.recentChanged)
        appDelegate->synchronizeArray();
    getAlltheFilesAndFolderFromDirectory();
    // Only what was not done stays pending for another try; one alert says what and why.
    appDelegate->arrCopyPathWithName = result.pending;
    if (result.succeeded()) {
        appDelegate->isSuccuessFullyCopied = true;
        return;
    }
    switch (result.refusal) {
    case LibraryEditor::Refusal::SamePath:
        NotDoneReport::show(key("paste_pasteAlertSamePath_title"), key("paste_pasteAlertSamePath_message"),
                            result.notDone);
        break;
    case LibraryEditor::Refusal::SameFolder:
        NotDoneReport::show(key("alert_Attention"), key("paste_pasteAlertSameFolder_message"),
                            result.notDone);
        break;
    case LibraryEditor::Refusal::None:
        NotDoneReport::show(result.notDone);
        break;
    }
}

// --- Rename ---

void MTViewController::RenameTheDocuMentType() {
    if (!appDelegate || arrTemp.isEmpty())
        return;
    appDelegate->strChangeName = arrTemp.first();
    appDelegate->FolderType = 1;
    objAddNewFolder->delegate = static_cast<AddnewFolderDelegate*>(this);
    objAddNewFolder->docPath = currentPath;
    appDelegate->strFullPath = currentPath;
    if (auto* nav = navigationController())
        nav->pushViewController(objAddNewFolder.get(), true);
}

void MTViewController::renameTheFileWithPath(const QString& newName) {
    if (newName.isEmpty() || !appDelegate)
        return;
    arrTemp.clear();
    const QString folder = appDelegate->strFullPath;
    const auto from = FileOps::childPath(folder, appDelegate->strChangeName);
    const auto to = FileOps::childPath(folder, newName);
    QString error;
    LibraryEditor editor(appDelegate->arrRecentFile,
                         [this](const QString& pdf) { appDelegate->removeThePlistFile(pdf); });
    if (!from || !to)
        error = QStringLiteral("The name cannot be used here.");
    const bool renamed = from && to && editor.rename(*from, *to, &error);
    if (renamed)
        appDelegate->synchronizeArray();
    getAlltheFilesAndFolderFromDirectory();
    if (!renamed)
        NotDoneReport::show({{appDelegate->strChangeName, error}});
}

// --- Delete ---

void MTViewController::DelateTheDocument() {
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
        for (const QString& name : std::as_const(arrTemp)) {
            const auto path = FileOps::childPath(currentPath, name);
            QString error = QStringLiteral("The name cannot be used here.");
            if (path && editor.remove(*path, &error))
                removed << name;
            else
                notDone.append({name, error});
        }
        appDelegate->synchronizeArray();
    }
    const auto drop = [&](QList<FileEntry>& rows) {
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const FileEntry& e) { return removed.contains(e.filename); }),
                   rows.end());
    };
    if (isContainDir)
        drop(arrDictFolder);
    if (isContaainFile)
        drop(arrDictFiles);
    arrTemp.clear();
    fileOperationView->hide();
    toolbar->show();
    isContainDir = isContaainFile = false;
    if (isEditing) {
        getAlltheFilesAndFolderFromDirectory();
        Editing();
    }
    if (!notDone.isEmpty())
        NotDoneReport::show(notDone);
}

// --- New folder ---

void MTViewController::addFolderPosted(const fnd::Notification& n) {
    if (n.context->claim())
        addNewFolderToDocumentDirectory(n.object.toString());
    else if (isViewLoaded())
        getAlltheFilesAndFolderFromDirectory();
}

void MTViewController::addNewFolderToDocumentDirectory(const QString& name) {
    if (!appDelegate || appDelegate->strFullPath.isEmpty())
        return;
    const QString folder = appDelegate->strFullPath;
    appDelegate->strFullPath.clear();
    // A typed name stays inside the folder and inside the library, and reaches the private
    // folder only from within it.
    const auto path = FileOps::descendantPath(folder, name);
    const bool allowed = path && FileOps::isInside(Paths::documents(), *path) &&
                         (!FileOps::isInside(Paths::privateFolder(), *path) ||
                          FileOps::isInside(Paths::privateFolder(), folder));
    QString error = QStringLiteral("The name cannot be used here.");
    const bool made = allowed && LibraryEditor::makeFolder(*path, &error);
    getAlltheFilesAndFolderFromDirectory();
    if (!made)
        NotDoneReport::show({{name, error}});
}

// --- Bars after the picker ---

void MTViewController::changeView() {
    popView();
    fileOperationView->hide();
    toolbar->show();
    if (isViewLoaded() && isOnScreen())
        getAlltheFilesAndFolderFromDirectory();
}

void MTViewController::showAlertAndWithMessage(const QString& title, const QString& message) {
    // A notice only: nothing answers it, so it holds no reference to the list.
    auto* alert = new ui::AlertView(title, message, nullptr, QStringLiteral("Ok"), {});
    alert->show();
}

QStringList MTViewController::gethelistOfFileFromTheDirectory(const QString& folder) const {
    return appDelegate ? appDelegate->gethelistOfFileFromTheDirectory(folder) : QStringList();
}
