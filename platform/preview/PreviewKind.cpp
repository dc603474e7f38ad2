/*
 * Maps a path to the kind of preview it gets, by lowercase extension through a fixed table, and by
 * content only when the name has no extension.
 */
#include "preview/PreviewKind.h"

#include "foundation/FileOps.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

namespace preview {
namespace {

const QHash<QString, PreviewKind>& table() {
    // Built once on first use; all keys are lowercase.
    static const QHash<QString, PreviewKind> kinds = [] {
        QHash<QString, PreviewKind> t;
        t.insert(QStringLiteral("pdf"), PreviewKind::Pdf);
        for (const char* ext : {"png", "jpg", "jpeg", "tiff", "tif", "gif", "bmp", "webp"})
            t.insert(QLatin1String(ext), PreviewKind::Image);
        for (const char* ext : {"txt", "text", "md",   "markdown", "csv", "tsv",   "log",    "json",
                                "xml", "html", "htm",  "xhtml",    "svg", "css",   "js",     "yaml",
                                "yml", "ini",  "conf", "cfg",      "srt", "plist", "strings"})
            t.insert(QLatin1String(ext), PreviewKind::Text);
        for (const char* ext :
             {"mp3", "m4a", "aac", "wav", "caf", "aif", "aiff", "flac", "ogg", "oga", "opus"})
            t.insert(QLatin1String(ext), PreviewKind::Audio);
        for (const char* ext : {"mp4", "m4v", "mov", "avi", "mkv", "webm", "3gp"})
            t.insert(QLatin1String(ext), PreviewKind::Video);
        return t;
    }();
    return kinds;
}

} // namespace

PreviewKind previewKindForPath(const QString& path) {
    // Pipes, devices and folders are never opened: reading them could block or never end.
    if (!QFileInfo(path).isFile())
        return PreviewKind::None;
    // Lower-cased, so "Notes.TXT" finds txt and gives Text.
    const QString ext = fnd::FileOps::pathExtension(path).toLower();
    if (const auto it = table().constFind(ext); it != table().constEnd())
        return *it;
    // An extension missing from the table means None, even for text content: "data.bin" is never
    // sniffed.
    if (!ext.isEmpty())
        return PreviewKind::None;
    // No extension: look at the bytes (never at the name alone).
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    // Only text/plain and types inheriting it count, e.g. an extensionless README of plain text.
    return type.inherits(QStringLiteral("text/plain")) ? PreviewKind::Text : PreviewKind::None;
}

} // namespace preview
