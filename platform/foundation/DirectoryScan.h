#pragma once
#include <QString>
#include <QtGlobal>

#include <functional>

namespace fnd {

// One folder's entries with what a listing shows of each, read in one pass through the
// folder's descriptor: no path is built per entry and the names are not copied.
class DirectoryScan {
  public:
    struct Entry {
        const char* name = nullptr; // the raw name, valid during the call only
        bool isFolder = false;      // a link counts as what it points at
        qint64 size = 0;            // the entry's own size
        qint64 modifiedMs = 0;      // milliseconds since the epoch, UTC
        int childCount = -1;        // folders: entries directly inside; -1 when unreadable
    };

    // Calls `fn` for every entry but "." and ".."; entries that vanish or cannot be read
    // are left out. False when the folder itself cannot be opened.
    static bool forEach(const QString& folder, const std::function<void(const Entry&)>& fn);
};

} // namespace fnd
