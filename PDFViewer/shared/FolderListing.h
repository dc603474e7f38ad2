#pragma once
#include "shared/FileEntry.h"

#include <QList>
#include <optional>

// Reads one folder into folder and file rows, sorts them by the user's order and
// pins the special folders on top. Shared by every screen that lists a folder.
class FolderListing {
  public:
    enum Order { ByName = 1, ByDateNewestFirst = 2, BySize = 3, ByExtension = 4 };

    QList<FileEntry> folders;
    QList<FileEntry> files;

    // One level, in file-system order, hidden entries included. An unreadable
    // folder lists as empty; an entry gone before it was measured is left out.
    static FolderListing read(const QString& folder);

    // Sorts both lists by `order` and puts the pinned folders first. An order
    // outside 1 to 4 leaves the lists as read (no sort, no pinning).
    void sort(int order, const QString& folder);

    // The record key and direction of an order: 1 "filename" ascending, 2 "moddate"
    // newest first, 3 "filesize" and 4 "extension" ascending; nothing outside 1 to 4.
    struct SortKey {
        QString key;
        bool ascending = true;
    };
    static std::optional<SortKey> sortKey(int order);
    // A stable sort by one record key; texts compare as plain, case-sensitive text.
    static void sortEntries(QList<FileEntry>& list, const QString& key, bool ascending);

    // Removes the pinned entries ("Backup", ".Private", "Recents") from `folders`
    // and returns them in pinned order; nothing when the folder has no reason to pin.
    static QList<FileEntry> takePinned(const QString& folder, QList<FileEntry>& folders);

    // "Size:%0.1f MB" from 1 MB on, else "Size:%0.0f KB".
    static QString sizeText(double megabytes);
};
