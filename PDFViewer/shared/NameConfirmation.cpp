/*
 * Decides, without any widget, what the name prompt does with typed text. confirm trims blanks and
 * tabs, refuses a blank name, then runs the check function of the mode's row. Each check returns a
 * NameOutcome built by the small helpers below: a refusal with alert texts, a plain close, or a
 * hand-over with its argument. Checks that build a path go through targetPath, and the caller's
 * Exists callback answers whether that path is already taken.
 */
#include "shared/NameConfirmation.h"

#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "shared/NamePromptModes.h"

using fnd::FileOps;
using fnd::Localized;

namespace {
NameOutcome refuse(const QString& name, const QString& title, const QString& message) {
    return NameOutcome{NameOutcome::Action::Refuse, name, title, message, {}};
}
NameOutcome refuseByKeys(const QString& name, const char* titleKey, const char* messageKey) {
    return refuse(name, Localized::string(QLatin1String(titleKey)),
                  Localized::string(QLatin1String(messageKey)));
}
NameOutcome handOver(const QString& name, const QString& argument) {
    return NameOutcome{NameOutcome::Action::HandOver, name, {}, {}, argument};
}
NameOutcome invalid(const QString& name) {
    return refuseByKeys(name, "Add_InvalidNameAlert_title", "Add_InvalidNameAlert_message");
}
NameOutcome alreadyExists(const QString& name) {
    return refuseByKeys(name, "Add_FileExistAlert_title", "Add_FileExistAlert_message");
}
NameOutcome slashRefused(const QString& name) {
    return refuse(name, QStringLiteral("Attention!"),
                  QStringLiteral("Please make sure the file name does not contain slashes \"/\"."));
}
// An empty extension leaves the name as it is; "Notes" with "txt" gives "Notes.txt".
QString withExtension(const QString& name, const QString& extension) {
    return extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
}
// Only space and tab count here; newlines and other whitespace stay part of the name.
bool isBlankOrTab(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
} // namespace

// Unlike QString::trimmed, any other character stops a scan: " \tPlan \n" gives "Plan \n", because
// the newline ends the backward scan before it reaches the blank.
QString NameConfirmation::trimmed(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlankOrTab(text.at(begin)))
        ++begin;
    // The end > begin test keeps the two scans from crossing, so an all-blank text yields an empty
    // string.
    while (end > begin && isBlankOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString NameConfirmation::extensionOf(const QString& name) {
    return FileOps::pathExtension(name);
}

QString NameConfirmation::editableName(const QString& name) {
    return FileOps::deletingPathExtension(name).remove(QStringLiteral("movefile"));
}

std::optional<QString> NameConfirmation::targetPath(const QString& folder, const QString& name, bool nested) {
    // Empty components ("a//b", "a/") would make the last one something else than typed.
    if (folder.isEmpty() || name.endsWith(QLatin1Char('/')) || name.contains(QLatin1String("//")))
        return std::nullopt;
    // nested picks descendantPath, which may accept "a/b"; otherwise childPath is used. Either one
    // yields nullopt for a name it will not accept.
    const std::optional<QString> path =
        nested ? FileOps::descendantPath(folder, name) : FileOps::childPath(folder, name);
    if (!path)
        return std::nullopt;
    const QString privateFolder = fnd::Paths::privateFolder();
    // A result inside the private folder is refused only when the starting folder is outside it,
    // so a name cannot lead into that folder from outside; names typed inside it work as anywhere
    // else.
    if (FileOps::isInside(privateFolder, *path) && !FileOps::isInside(privateFolder, folder))
        return std::nullopt;
    return path;
}

std::optional<QString> NameConfirmation::newFolderPath(const QString& folder, const QString& name) {
    const std::optional<QString> path = targetPath(folder, name, true);
    // Beyond targetPath, the new folder must also end up under the documents root.
    if (!path || !FileOps::isInside(fnd::Paths::documents(), *path))
        return std::nullopt;
    return path;
}

bool NameConfirmation::isServerFolderName(const QString& name) {
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return FileOps::isSafeName(name);
}

NameOutcome NameConfirmation::confirm(const NameContext& context, const QString& text, const Exists& exists) {
    const QString name = trimmed(text);
    if (name.isEmpty())
        return refuseByKeys(name, "Add_BlankNameAlert_title", "Add_BlankNameAlert_message");
    const NamePromptModeRow& row = NamePromptModeRow::of(context.mode);
    // An unknown mode gets the fallback row, whose check is null, so a non-blank name only closes
    // the prompt.
    if (!row.check)
        return NameOutcome{NameOutcome::Action::CloseOnly, name, {}, {}, {}};
    return row.check(context, name, exists);
}

NameOutcome NameConfirmation::checkRename(const NameContext& context, const QString& name,
                                          const Exists& exists) {
    if (name.contains(QLatin1Char('/')))
        return slashRefused(name);
    // The old item's extension is carried over: with "pdf" read from "Plan.pdf", the typed
    // "Budget" targets "Budget.pdf".
    const QString newName = withExtension(name, extensionOf(context.strChangeName));
    const auto path = targetPath(context.docPath, newName, false);
    if (!path)
        return invalid(name);
    // Only the part before the first dot is compared: "Plan.final.pdf" kept as
    // "Plan.final" reaches the existence test below.
    if (context.strChangeName.section(QLatin1Char('.'), 0, 0) == name)
        return NameOutcome{NameOutcome::Action::CloseOnly, name, {}, {}, {}};
    // "Private" is refused as if it were taken, whatever the disk says.
    if (exists(*path) || name == QLatin1String("Private"))
        return refuse(name, QStringLiteral("Error"),
                      QStringLiteral("File name already exists, choose different name"));
    // The receiver gets the full new file name with its extension, while the outcome's name stays
    // the typed text.
    return handOver(name, newName);
}

NameOutcome NameConfirmation::checkNewFolder(const NameContext& context, const QString& name,
                                             const Exists& exists) {
    const auto path = targetPath(context.docPath, name, true);
    if (!path)
        return invalid(name);
    if (exists(*path) || name == QLatin1String("Private"))
        return alreadyExists(name);
    return handOver(name, name);
}

NameOutcome NameConfirmation::checkFileName(const NameContext& context, const QString& name,
                                            const Exists& exists) {
    // The archive goes into the folder itself: a slash is refused here, not after the prompt.
    if (context.mode == ZipName && name.contains(QLatin1Char('/')))
        return slashRefused(name);
    // An archive goes into docPath, and a note or recording into strFullPath. The extension is
    // txt, zip or the recording type, and an empty audioFileType adds none.
    const QString folder = context.mode == ZipName ? context.docPath : context.strFullPath;
    const QString extension = context.mode == TextNote  ? QStringLiteral("txt")
                              : context.mode == ZipName ? QStringLiteral("zip")
                                                        : context.audioFileType;
    // The name itself must be acceptable too: ".." must not pass as "...txt".
    const auto path = targetPath(folder, name, true)
                          ? targetPath(folder, withExtension(name, extension), true)
                          : std::nullopt;
    if (!path)
        return invalid(name);
    if (exists(*path))
        return alreadyExists(name);
    return handOver(name, name);
}

// Only the name matters here: context and exists are ignored and no local path is built.
NameOutcome NameConfirmation::checkFtpFolder(const NameContext&, const QString& name, const Exists&) {
    if (!isServerFolderName(name))
        return refuseByKeys(name, "Add_InvalidNameAlert_title", "Add_FtpNameAlert_message");
    return handOver(name, name);
}
