/*
 * Carries out the library's file edits and keeps two pieces of app state in step with them: the
 * recent list, held by reference, and the removeState callback. paste checks each source in turn.
 * A source with a reason not to paste is recorded and skipped, a refusal ends the whole batch, and
 * the rest go through staged copies or moves. rename, remove and makeFolder each return an
 * EditResult. Every successful move or rename passes through forgetMoved, while remove prunes only
 * what is really gone. The recent list must outlive the editor.
 */
#include "shared/LibraryEditor.h"
#include "common/ReservedFolders.h"

#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

#include <QFile>

#include <QDir>

using fnd::FileOps;
using fnd::Paths;

namespace {
// The extension is compared lowercased, so "A.PDF" counts as a PDF.
bool isPdf(const QString& path) {
    return FileOps::pathExtension(path).toLower() == QLatin1String("pdf");
}

// Returns the path itself when it is a PDF, plus every PDF found by walking it when it is a
// folder.
QStringList pdfsIn(const QString& path) {
    QStringList out;
    if (isPdf(path))
        out << path;
    if (FileOps::isDirectory(path))
        FileOps::walk(path, [&](const QFileInfo& fi) {
            if (isPdf(fi.filePath()))
                out << fi.filePath();
            return true;
        });
    return out;
}
} // namespace

LibraryEditor::LibraryEditor(QStringList& recent, std::function<void(const QString&)> removeState)
    : m_recent(recent), m_removeState(std::move(removeState)) {}

LibraryEditor::PasteResult LibraryEditor::paste(const QStringList& sources, const QString& destination,
                                                bool move) {
    PasteResult result;
    // A trailing "/" or "." must not defeat the same-folder tests.
    const QString folder = FileOps::canonical(destination);
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QString& source = sources[i];
        const QString name = FileOps::lastPathComponent(source);
        // A refusal stops the paste: this source and the ones after it wait for another try.
        const auto refuse = [&](Refusal refusal) {
            result.refusal = refusal;
            result.pending += sources.mid(i);
            return result;
        };
        // For example, source "/docs/a.pdf" with destination "/docs/" makes both sides "/docs"
        // after canonicalizing, which is a SamePath refusal.
        if (FileOps::canonical(FileOps::deletingLastPathComponent(source)) == folder)
            return refuse(Refusal::SamePath);
        // An empty result means the name cannot be used in the folder. That case becomes the
        // unusable-name reason below instead of a refusal.
        const auto target = FileOps::childPath(folder, name);
        // Into itself, or over a folder that holds the source: either would destroy it.
        if (FileOps::isInside(source, folder) ||
            (target && FileOps::exists(*target) && FileOps::isInside(*target, source)))
            return refuse(Refusal::SameFolder);
        // Only the first reason that applies is recorded. These cases skip just this source and
        // the loop goes on.
        QString reason;
        if (!target)
            reason = EditResult::unusableName().error;
        else if (!FileOps::isDirectory(folder))
            reason = QStringLiteral("The destination folder no longer exists.");
        else if (!FileOps::exists(source))
            reason = QStringLiteral("It no longer exists.");
        else if (ReservedFolders::isSpecialFolder(source) || ReservedFolders::isSpecialFolder(*target))
            reason = QStringLiteral("This folder cannot be copied or moved, nor replaced.");
        if (!reason.isEmpty()) {
            result.notDone.append({name, reason});
            result.pending << source;
            continue;
        }
        // Backup keeps plain files only; a folder stays where it is.
        if (FileOps::isInside(Paths::backup(), *target) && FileOps::isDirectory(source))
            continue;
        QString error;
        const bool done =
            move ? moveReplacing(source, *target, &error) : copyReplacing(source, *target, &error);
        if (!done) {
            fnd::Log::error(QStringLiteral("Paste of %1 failed: %2").arg(name, error));
            result.notDone.append({name, error});
            result.pending << source;
            continue;
        }
        // recentChanged is set for every successful move, even when no recent entry matched.
        if (move) {
            forgetMoved(source, *target);
            result.recentChanged = true;
        }
    }
    return result;
}

LibraryEditor::EditResult LibraryEditor::rename(const QString& from, const QString& to) {
    if (ReservedFolders::isSpecialFolder(from) || ReservedFolders::isSpecialFolder(to))
        return EditResult::failed(QStringLiteral("This folder cannot be renamed."));
    // A real rename where it can; across file systems the old item goes only after a complete copy.
    QString error;
    if (!FileOps::moveWithoutReplacing(from, to, &error))
        return EditResult::failed(
            error.isEmpty()
                ? QStringLiteral("\"%1\" could not be renamed.").arg(FileOps::lastPathComponent(from))
                : error);
    // Only a rename that succeeded prunes the recent list and the saved states.
    forgetMoved(from, to);
    return {};
}

LibraryEditor::EditResult LibraryEditor::remove(const QString& path) {
    if (ReservedFolders::isSpecialFolder(path))
        return EditResult::failed(QStringLiteral("This folder cannot be removed."));
    if (!FileOps::exists(path))
        return EditResult::failed(
            QStringLiteral("\"%1\" no longer exists.").arg(FileOps::lastPathComponent(path)));
    // The PDFs are listed before the removal, because afterwards there is nothing left to walk.
    const QStringList pdfs = pdfsIn(path);
    QString error;
    // The removal counts as done only when it reports success and the path is really gone.
    const bool removed = FileOps::removeRecursively(path, &error) && !FileOps::exists(path);
    // Whatever vanished is forgotten, also when part of a folder stayed behind.
    for (const QString& pdf : pdfs)
        if (!FileOps::exists(pdf))
            m_removeState(pdf);
    // Recent entries at or below the path are dropped only if they no longer exist. Survivors of a
    // partial removal stay listed.
    m_recent.erase(std::remove_if(m_recent.begin(), m_recent.end(),
                                  [&](const QString& entry) {
                                      return FileOps::isInside(path, entry) && !FileOps::exists(entry);
                                  }),
                   m_recent.end());
    if (removed)
        return {};
    return EditResult::failed(
        error.isEmpty()
            ? QStringLiteral("\"%1\" could not be removed completely.").arg(FileOps::lastPathComponent(path))
            : error);
}

LibraryEditor::EditResult LibraryEditor::makeFolder(const QString& path) {
    // An existing folder counts as made, so calling this twice is harmless.
    if (FileOps::isDirectory(path))
        return {};
    if (FileOps::exists(path))
        return EditResult::failed(
            QStringLiteral("An item named \"%1\" already exists.").arg(FileOps::lastPathComponent(path)));
    // errno is cleared so an earlier failure is not reported. If mkpath fails without setting
    // errno, the generic message is used.
    errno = 0;
    if (QDir().mkpath(path) && FileOps::isDirectory(path))
        return {};
    return EditResult::failed(errno ? QString::fromLocal8Bit(strerror(errno))
                                    : QStringLiteral("The folder could not be made."));
}

bool LibraryEditor::copyReplacing(const QString& source, const QString& target, QString* error) {
    // The copy is made under a hidden name, so a partial copy never takes the target's place.
    const QString folder = FileOps::deletingLastPathComponent(target);
    // The staging path is in the target's own folder.
    const QString staged = FileOps::stagingPath(folder);
    if (!FileOps::copyRecursively(source, staged, error)) {
        // A failed or partial copy is removed and the target is left as it was.
        FileOps::removeRecursively(staged);
        return false;
    }
    if (!FileOps::replaceSafely(staged, target, error)) {
        FileOps::removeRecursively(staged);
        return false;
    }
    return true;
}

bool LibraryEditor::moveReplacing(const QString& source, const QString& target, QString* error) {
    // With no target there is nothing to replace, so a plain move is enough.
    if (!FileOps::exists(target))
        return FileOps::moveWithoutReplacing(source, target, error);
    const QString staged = FileOps::stagingPath(FileOps::deletingLastPathComponent(target));
    // The source is moved aside first; if that fails, nothing has changed.
    if (!FileOps::moveWithoutReplacing(source, staged, error))
        return false;
    if (!FileOps::replaceSafely(staged, target, error)) {
        // When the replace fails, the source is moved back. If that also fails, the error is
        // logged and the item stays at the staged path.
        if (!FileOps::moveWithoutReplacing(staged, source))
            fnd::Log::error(QStringLiteral("Could not put back %1 from %2").arg(source, staged));
        return false;
    }
    return true;
}

void LibraryEditor::forgetMoved(const QString& oldPath, const QString& nowAt) {
    // Drops the entries at oldPath and below it. For example, moving folder /A that holds /A/x.pdf
    // to /B/A drops every /A entry.
    m_recent.erase(std::remove_if(m_recent.begin(), m_recent.end(),
                                  [&](const QString& entry) { return FileOps::isInside(oldPath, entry); }),
                   m_recent.end());
    if (isPdf(oldPath))
        m_removeState(oldPath);
    // After a folder moves, the states of the PDFs now under the new path are removed, such as
    // /B/A/x.pdf in the example above.
    if (FileOps::isDirectory(nowAt))
        for (const QString& pdf : pdfsIn(nowAt))
            m_removeState(pdf);
}
