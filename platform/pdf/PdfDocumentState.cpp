/*
 * Stores a PdfDocumentState as an XML property list. toPlist writes a dict holding the lastPage
 * integer and a bookmarks array, and fromPlist reads it back by tracking the latest key. load and
 * save both go through statePath, which keeps only the file name without its extension, so
 * same-named documents in different folders map to one state file. clampTo and toggleBookmark keep
 * the bookmarks ascending and free of duplicates.
 */
#include "pdf/PdfDocumentState.h"

#include "foundation/FileOps.h"
#include "foundation/Paths.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace pdf {
namespace {

const QString kLastPage = QStringLiteral("lastPage");
const QString kBookmarks = QStringLiteral("bookmarks");

// Element order matters to fromPlist: each integer is read against the key written just before it.
QByteArray toPlist(const PdfDocumentState& state) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("plist"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("dict"));
    w.writeTextElement(QStringLiteral("key"), kLastPage);
    w.writeTextElement(QStringLiteral("integer"), QString::number(state.lastPage));
    w.writeTextElement(QStringLiteral("key"), kBookmarks);
    w.writeStartElement(QStringLiteral("array"));
    for (const int page : state.bookmarks)
        w.writeTextElement(QStringLiteral("integer"), QString::number(page));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Reads the two keys we write; anything unexpected leaves the defaults.
PdfDocumentState fromPlist(const QByteArray& data) {
    PdfDocumentState state;
    QXmlStreamReader r(data);
    QString key;
    bool inBookmarks = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto name = r.name();
            // readElementText consumes up to the key's end tag; the key stays in force for the
            // integers or array that follow.
            if (name == QLatin1String("key")) {
                key = r.readElementText();
            } else if (name == QLatin1String("array")) {
                // Only an array that follows the bookmarks key collects pages; integers in any
                // other array match neither branch below and are dropped.
                inBookmarks = key == kBookmarks;
            } else if (name == QLatin1String("integer")) {
                bool ok = false;
                const int value = r.readElementText().toInt(&ok);
                // Non-numeric text skips that one value rather than failing the whole read.
                if (!ok)
                    continue;
                if (inBookmarks)
                    state.bookmarks.append(value);
                else if (key == kLastPage)
                    state.lastPage = value;
            }
        } else if (r.isEndElement() && r.name() == QLatin1String("array")) {
            inBookmarks = false;
        }
    }
    if (r.hasError())
        return {};
    // Restores the ascending, duplicate-free rule whatever the file holds: {5, 2, 5} becomes {2,
    // 5}.
    std::sort(state.bookmarks.begin(), state.bookmarks.end());
    state.bookmarks.erase(std::unique(state.bookmarks.begin(), state.bookmarks.end()), state.bookmarks.end());
    return state;
}

} // namespace

QString PdfDocumentState::statePath(const QString& documentPath) {
    const QString base = fnd::FileOps::deletingPathExtension(fnd::FileOps::lastPathComponent(documentPath));
    return fnd::FileOps::childPath(fnd::Paths::applicationSupport(), base + QStringLiteral(".plist"))
        .value_or(QString());
}

PdfDocumentState PdfDocumentState::load(const QString& documentPath) {
    QFile file(statePath(documentPath));
    // Both a missing safe path and a missing file give the default state.
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // At most 1 << 20 bytes are read; XML cut off by that limit fails to parse and yields the
    // defaults.
    return fromPlist(file.read(1 << 20));
}

bool PdfDocumentState::save(const QString& documentPath) const {
    const QString path = statePath(documentPath);
    // The folder is created first so the atomic write has somewhere to go.
    if (path.isEmpty() || !QDir().mkpath(fnd::Paths::applicationSupport()))
        return false;
    return fnd::FileOps::writeAtomically(path, toPlist(*this));
}

void PdfDocumentState::remove(const QString& documentPath) {
    QDir().mkpath(fnd::Paths::applicationSupport());
    const QString path = statePath(documentPath);
    if (!path.isEmpty())
        QFile::remove(path);
}

void PdfDocumentState::clampTo(int pageCount) {
    // Example: pageCount 10 turns lastPage 12 into 9; pageCount 0 gives 0, and the next line then
    // drops every bookmark.
    lastPage = pageCount <= 0 ? 0 : std::clamp(lastPage, 0, pageCount - 1);
    bookmarks.removeIf([pageCount](int page) { return page < 0 || page >= pageCount; });
}

void PdfDocumentState::toggleBookmark(int page) {
    // A page already present is only removed; nothing is added.
    if (bookmarks.removeAll(page) > 0)
        return;
    // lower_bound keeps the order: toggling 5 on {2, 7} gives {2, 5, 7}.
    bookmarks.insert(std::lower_bound(bookmarks.begin(), bookmarks.end(), page), page);
}

} // namespace pdf
