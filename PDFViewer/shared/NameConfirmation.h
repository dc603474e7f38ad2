#pragma once
#include "common/Names.h"
#include <QString>
#include <functional>
#include <optional>

// What the name prompt does with a confirmed name, decided without any widget: the
// trimmed name, and either an alert, a plain close, or the hand-over with its argument.
struct NameOutcome {
    enum class Action { Refuse, CloseOnly, HandOver };
    Action action = Action::Refuse;
    QString name;       // the trimmed text, written back into the field
    QString alertTitle; // for Refuse: the texts as shown
    QString alertMessage;
    QString argument; // for HandOver: what the receiver gets
};

// What the prompt knows when the user confirms.
struct NameContext {
    int mode = 0;
    QString docPath;       // modes 1, 2 and 6
    QString strFullPath;   // modes 0 and 4
    QString strChangeName; // mode 1: the item being renamed
    QString audioFileType; // mode 4: the extension recordings are saved with
};

// The checks of the name prompt. A name that becomes a path must stay inside its folder
// and out of the private folder unless the folder is already in it.
class NameConfirmation {
  public:
    using Mode = NamePromptMode::Value;
    using enum NamePromptMode::Value;
    using Exists = std::function<bool(const QString&)>;

    // The trimmed text, refused when blank, then the check of the context's mode.
    static NameOutcome confirm(const NameContext& context, const QString& text, const Exists& exists);
    // The checks of the modes (`NamePromptModeRow`), on a trimmed, non-blank name: a rename
    // keeps the extension; a new folder may be nested; a note, recording or archive name gets
    // its extension; an FTP folder is one server path segment.
    static NameOutcome checkRename(const NameContext& context, const QString& name, const Exists& exists);
    static NameOutcome checkNewFolder(const NameContext& context, const QString& name, const Exists& exists);
    static NameOutcome checkFileName(const NameContext& context, const QString& name, const Exists& exists);
    static NameOutcome checkFtpFolder(const NameContext& context, const QString& name, const Exists& exists);
    // Blanks and tabs off both ends.
    static QString trimmed(const QString& text);

    // Mode 1: the extension kept across a rename, and the name shown for editing.
    static QString extensionOf(const QString& name);
    static QString editableName(const QString& name);

    // `folder`/`name` when the typed name is acceptable there: no "." or ".." component,
    // not absolute, no control characters, the result inside `folder` and, unless `folder`
    // already is, outside the private folder. Nested "a/b" only when `nested` is true.
    static std::optional<QString> targetPath(const QString& folder, const QString& name, bool nested);
    // Where a new folder typed as `name` ("a/b" allowed) is made in `folder`: a target path
    // as above that also lies inside the library.
    static std::optional<QString> newFolderPath(const QString& folder, const QString& name);
    // One segment of a server path: no "/", no "." or "..", no control characters.
    static bool isServerFolderName(const QString& name);
};
