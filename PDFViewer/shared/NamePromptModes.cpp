/*
 * Holds the table of name-prompt modes. of scans six fixed rows for the given mode and falls back
 * to a row that shows the folder texts and has neither a check nor a hand-over, so confirming
 * there only closes the prompt.
 */
#include "shared/NamePromptModes.h"

#include "shared/AddNewFolderViewController.h"

#include <array>

namespace {
using Mode = NamePromptMode::Value;
using Field = NamePromptModeRow::Field;
using Prompt = AddNewFolderViewController;

const NamePromptModeRow kUnknown{
    -1, "Add_Folder_bartitle", "Add_Folder_subtitle", Field::KeepTyped, nullptr, nullptr};
} // namespace

const NamePromptModeRow& NamePromptModeRow::of(int mode) {
    // Read here, where the prompt lets its hand-overs be named.
    static const std::array<NamePromptModeRow, 6> kRows{{
        {Mode::TextNote, "Add_Text_bartitle", "Add_Text_subtitle", Field::KeepTyped,
         &NameConfirmation::checkFileName, &Prompt::saveTextNote},
        {Mode::Rename, "Add_Rename_bartitle", "Add_Rename_subtitle", Field::OldName,
         &NameConfirmation::checkRename, &Prompt::handOverRename},
        {Mode::NewFolder, "Add_Folder_bartitle", "Add_Folder_subtitle", Field::Empty,
         &NameConfirmation::checkNewFolder, &Prompt::handOverNewFolder},
        {Mode::Recording, "Add_Recording_bartitle", "Add_Recording_subtitle", Field::KeepTyped,
         &NameConfirmation::checkFileName, &Prompt::handOverRecording},
        {Mode::ZipName, "Add_Zip_bartitle", "Add_Zip_subtitle", Field::KeepTyped,
         &NameConfirmation::checkFileName, &Prompt::makeZip},
        {Mode::FtpFolder, "Add_Folder_bartitle", "Add_Folder_subtitle", Field::Empty,
         &NameConfirmation::checkFtpFolder, &Prompt::handOverFtpFolder},
    }};
    // This is a linear search, and the first row with a matching mode wins.
    for (const NamePromptModeRow& row : kRows)
        if (row.mode == mode)
            return row;
    return kUnknown;
}
