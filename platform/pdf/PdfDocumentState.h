#pragma once
#include <QList>
#include <QString>

namespace pdf {

// What the viewer remembers of one document between openings: the page it was left on
// and the pages the user bookmarked. Kept as a small property list in Application Support,
// named after the document's file name without its extension.
struct PdfDocumentState {
    int lastPage = 0;     // zero-based
    QList<int> bookmarks; // zero-based, ascending, no duplicates

    // Application Support/"<file name without extension>.plist"; empty when no safe name results.
    static QString statePath(const QString& documentPath);
    // The saved state, or the default one when there is none or it cannot be read.
    static PdfDocumentState load(const QString& documentPath);
    bool save(const QString& documentPath) const;
    // Forgets a document (it was deleted or moved away); a missing file is not an error.
    static void remove(const QString& documentPath);

    // Drops what does not fit a document of `pageCount` pages.
    void clampTo(int pageCount);
    bool isBookmarked(int page) const { return bookmarks.contains(page); }
    void toggleBookmark(int page);

    bool operator==(const PdfDocumentState&) const = default;
};

} // namespace pdf
