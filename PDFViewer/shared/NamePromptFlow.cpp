/*
 * Sets up each visit to the name prompt by writing the shared app state the prompt reads, then
 * handing the prompt its mode and pushing it; mode and the take functions read that state back,
 * and the take functions clear it as they read. With no shared app object the state writes are
 * skipped but the prompt is still pushed, and a null nav skips only the push. isPasteFolder tells
 * a picker's new-folder request from a list's: startPickerFolder sets it, while startNewFolder,
 * takePickerFolder and leave clear it.
 */
#include "shared/NamePromptFlow.h"

#include "shared/AddNewFolderViewController.h"
#include "shell/MTAppDelegate.h"
#include "ui/NavigationController.h"

#include <utility>

namespace {
void push(ui::NavigationController* nav, AddNewFolderViewController& prompt, NamePromptFlow::Mode mode) {
    prompt.setMode(mode);
    // A reused prompt must not keep the pop target of an earlier visit; only the overload that
    // hands over ownership sets one.
    prompt.setPopTarget(nullptr);
    if (nav)
        nav->pushViewController(&prompt, true);
}
} // namespace

void NamePromptFlow::startNewFolder(ui::NavigationController* nav, AddNewFolderViewController& prompt,
                                    const QString& folder) {
    if (MTAppDelegate* app = MTAppDelegate::shared()) {
        app->strFullPath = folder;
        app->FolderType = NamePromptMode::NewFolder;
        app->isPasteFolder = false; // a folder asked for by a list is created there
    }
    prompt.docPath = folder;
    push(nav, prompt, NamePromptMode::NewFolder);
}

void NamePromptFlow::startPickerFolder(ui::NavigationController* nav, AddNewFolderViewController& prompt,
                                       const QString& folder) {
    if (MTAppDelegate* app = MTAppDelegate::shared()) {
        // strFullPath is not written here, so whatever a list stored there stays.
        app->isPasteFolder = true;
        app->FolderType = NamePromptMode::NewFolder;
    }
    prompt.docPath = folder;
    push(nav, prompt, NamePromptMode::NewFolder);
}

void NamePromptFlow::startRename(ui::NavigationController* nav, AddNewFolderViewController& prompt,
                                 const QString& folder, const QString& name, AddnewFolderDelegate* receiver) {
    if (MTAppDelegate* app = MTAppDelegate::shared()) {
        app->strChangeName = name;
        app->FolderType = NamePromptMode::Rename;
        app->strFullPath = folder;
    }
    prompt.delegate = receiver;
    prompt.docPath = folder;
    push(nav, prompt, NamePromptMode::Rename);
}

void NamePromptFlow::startZipName(ui::NavigationController* nav, AddNewFolderViewController& prompt,
                                  const QString& folder, const QStringList& names,
                                  AddnewFolderDelegate* receiver) {
    if (MTAppDelegate* app = MTAppDelegate::shared()) {
        app->arrCopyPathWithName = names;
        app->FolderType = NamePromptMode::ZipName;
    }
    prompt.delegate = receiver;
    prompt.docPath = folder;
    push(nav, prompt, NamePromptMode::ZipName);
}

void NamePromptFlow::start(ui::NavigationController* nav, AddNewFolderViewController& prompt, Mode mode,
                           const QString& folder, AddnewFolderDelegate* receiver) {
    if (MTAppDelegate* app = MTAppDelegate::shared())
        app->FolderType = mode;
    prompt.delegate = receiver;
    prompt.docPath = folder;
    push(nav, prompt, mode);
}

void NamePromptFlow::start(ui::NavigationController* nav, std::unique_ptr<AddNewFolderViewController> prompt,
                           Mode mode, const QString& folder, AddnewFolderDelegate* receiver,
                           ui::ViewController* popTarget) {
    if (MTAppDelegate* app = MTAppDelegate::shared())
        app->FolderType = mode;
    prompt->delegate = receiver;
    prompt->docPath = folder;
    prompt->setMode(mode);
    prompt->setPopTarget(popTarget);
    // With a null nav the prompt is not pushed, and the unique_ptr destroys it when this function
    // returns.
    if (nav)
        nav->pushViewController(std::move(prompt), true);
}

void NamePromptFlow::rememberSaveFolder(const QString& folder) {
    if (MTAppDelegate* app = MTAppDelegate::shared())
        app->strFullPath = folder;
}

QString NamePromptFlow::takeFolder() {
    MTAppDelegate* app = MTAppDelegate::shared();
    if (!app)
        return {};
    // std::exchange returns the stored folder and leaves an empty string behind, so a second call
    // with no new start in between yields an empty string.
    return std::exchange(app->strFullPath, QString());
}

NamePromptFlow::Mode NamePromptFlow::mode() {
    const MTAppDelegate* app = MTAppDelegate::shared();
    // Without the shared object the prompt is treated as a text note.
    return app ? Mode(app->FolderType) : NamePromptMode::TextNote;
}

bool NamePromptFlow::takePickerFolder() {
    MTAppDelegate* app = MTAppDelegate::shared();
    if (!app)
        return false;
    const bool forPicker = app->isPasteFolder;
    // Cleared on the read, so the next new-folder prompt counts as a list's unless a picker sets
    // the flag again.
    app->isPasteFolder = false;
    return forPicker;
}

void NamePromptFlow::leave() {
    if (MTAppDelegate* app = MTAppDelegate::shared())
        app->isPasteFolder = false;
}
