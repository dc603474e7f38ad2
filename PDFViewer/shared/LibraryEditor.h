#pragma once
#include "shared/NotDoneReport.h"

#include <QString>
#include <QStringList>
#include <functional>

// Copies, moves, renames and removes items of the library. An existing item is replaced
// only once its replacement is complete, a source is never destroyed by its own paste,
// and the recent-files list and the viewer's saved states are pruned only for items that
// really moved or vanished.
class LibraryEditor {
  public:
    enum class Refusal { None, SamePath, SameFolder };

    struct PasteResult {
        Refusal refusal = Refusal::None;
        QList<NotDoneItem> notDone; // the items that could not be pasted, with the reason
        QStringList pending;        // the sources not pasted (refused ones included), for another try
        bool recentChanged = false;
        bool succeeded() const { return refusal == Refusal::None && notDone.isEmpty(); }
    };

    // What a rename, a removal or a new folder did; a failure carries its reason in words a
    // user can read.
    struct EditResult {
        bool ok = true;
        QString error;

        static EditResult failed(const QString& text) { return {false, text}; }
        // A name that would leave its folder ("a/b", "..").
        static EditResult unusableName() { return failed(QStringLiteral("The name cannot be used here.")); }
    };

    // `recent` is the recent-files list; `removeState` deletes the saved viewer state of a PDF.
    LibraryEditor(QStringList& recent, std::function<void(const QString&)> removeState);

    // Copies (or moves) every source into `destination`, replacing items of the same name.
    // Stops at the first source that would land in its own folder or inside itself.
    PasteResult paste(const QStringList& sources, const QString& destination, bool move);
    // Gives an item a new path in the same folder; never replaces an existing item.
    EditResult rename(const QString& from, const QString& to);
    // Removes an item with everything in it.
    EditResult remove(const QString& path);
    // Makes a folder (and missing parents); an existing folder counts as made.
    static EditResult makeFolder(const QString& path);

  private:
    bool copyReplacing(const QString& source, const QString& target, QString* error);
    bool moveReplacing(const QString& source, const QString& target, QString* error);
    // Drops the recent entries of `oldPath` and below it, and the states of the PDFs now at `nowAt`.
    void forgetMoved(const QString& oldPath, const QString& nowAt);

    QStringList& m_recent;
    std::function<void(const QString&)> m_removeState;
};
