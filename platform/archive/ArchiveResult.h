#pragma once
#include "foundation/Localized.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace arc {

// Texts a user may see go through the string table, keyed by their English form.
inline QString archiveText(const char* english) {
    return fnd::Localized::string(QString::fromUtf8(english));
}

// Called while an archive is written or read; return false to stop the work.
// `done` and `total` are in bytes; `total` is 0 when unknown.
using ArchiveProgress = std::function<bool(qint64 done, qint64 total)>;

// What one archive operation did.
struct ArchiveResult {
    bool ok = true;         // false when an error stopped the work or an entry could not be written
    bool cancelled = false; // the progress callback asked to stop
    QString error;          // first error, in words a user can read
    int written = 0;        // files added to the archive, or files extracted
    QStringList skipped;    // entries left out on purpose: unsafe names, links, encrypted entries
    QStringList failed;     // entries or files that could not be read or written

    void fail(const QString& text) {
        ok = false;
        if (error.isEmpty())
            error = text;
    }
    void failEntry(const QString& name, const QString& text) {
        failed << name;
        fail(text);
    }
};

} // namespace arc
