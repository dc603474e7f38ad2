#pragma once
#include "common/Names.h"

#include <QString>
#include <QStringList>
#include <memory>

class AddNewFolderViewController;
class AddnewFolderDelegate;
namespace ui {
class NavigationController;
class ViewController;
} // namespace ui

// The way into the name prompt: each start writes the state object's fields the prompt
// reads (`FolderType`, `strFullPath`, `strChangeName`, `isPasteFolder`, and for a zip the
// names in `arrCopyPathWithName`), hands the prompt its mode and pushes it on `nav`.
class NamePromptFlow {
  public:
    using Mode = NamePromptMode::Value;

    // A new folder of a main list: made in `folder` by the list that claims "ADDFOLDER".
    static void startNewFolder(ui::NavigationController* nav, AddNewFolderViewController& prompt,
                               const QString& folder);
    // A new folder of the destination picker: the name goes back as "ADDPASTEFOLDER".
    static void startPickerFolder(ui::NavigationController* nav, AddNewFolderViewController& prompt,
                                  const QString& folder);
    // A new name for `name` in `folder`, answered to `receiver`.
    static void startRename(ui::NavigationController* nav, AddNewFolderViewController& prompt,
                            const QString& folder, const QString& name, AddnewFolderDelegate* receiver);
    // The name of an archive of `names` (items of `folder`), answered to `receiver`.
    static void startZipName(ui::NavigationController* nav, AddNewFolderViewController& prompt,
                             const QString& folder, const QStringList& names, AddnewFolderDelegate* receiver);
    // The other modes (a text note, a recording, an FTP folder): the mode, the prompt's
    // folder and its receiver.
    static void start(ui::NavigationController* nav, AddNewFolderViewController& prompt, Mode mode,
                      const QString& folder, AddnewFolderDelegate* receiver);

    // The folder a new note, PDF or recording is saved in (`strFullPath`), kept when its
    // screen opens.
    static void rememberSaveFolder(const QString& folder);
    // The folder a main list's new folder goes into, read once: the request is used up.
    static QString takeFolder();

    // The same with a prompt made for this visit, owned by the stack; a saved note returns to
    // `popTarget` (nothing: the screen below the one that opened the prompt).
    static void start(ui::NavigationController* nav, std::unique_ptr<AddNewFolderViewController> prompt,
                      Mode mode, const QString& folder, AddnewFolderDelegate* receiver,
                      ui::ViewController* popTarget = nullptr);

    // What the prompt on screen asks for.
    static Mode mode();
    // The picker's flag, read and cleared at once: the next prompt belongs to a main list.
    static bool takePickerFolder();
    // Leaving the prompt without a name clears the picker's flag.
    static void leave();
};
