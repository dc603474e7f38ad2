#pragma once
#include "common/Names.h"
#include "shared/NameConfirmation.h"

class AddNewFolderViewController;

// The name prompt's modes, one row each: the texts it shows, how the field starts, the check
// of a confirmed name and what the prompt does with a name that passed.
struct NamePromptModeRow {
    // How the field starts when the prompt comes on.
    enum class Field {
        KeepTyped, // what was typed on an earlier visit stays
        Empty,
        OldName, // the renamed item's name without its extension
    };
    using Check = NameOutcome (*)(const NameContext& context, const QString& name,
                                  const NameConfirmation::Exists& exists);
    using HandOver = void (AddNewFolderViewController::*)(const NameOutcome& outcome);

    int mode = -1;
    const char* titleKey = nullptr;
    const char* labelKey = nullptr;
    Field field = Field::KeepTyped;
    Check check = nullptr;
    HandOver handOver = nullptr; // none: a passed name only closes the prompt

    // The row of `mode`; an unknown mode gets a row that shows the folder texts and only closes.
    static const NamePromptModeRow& of(int mode);
};
