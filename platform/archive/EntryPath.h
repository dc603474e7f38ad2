#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace arc {

// Turns entry names from an archive into paths that stay inside a destination folder.
class EntryPath {
  public:
    // "\" becomes "/", a drive letter is dropped, empty and "." components go.
    // nullopt for an absolute name, a ".." component, a control character or nothing left.
    static std::optional<QString> normalised(const QString& rawName);
    // Whether the raw name marks a folder ("a/" or "a\").
    static bool namesFolder(const QString& rawName);

    // The folder an archive unpacks into: its path without the extension, or the first free
    // "name 1", "name 2"… beside it.
    static QString uniqueDestination(const QString& archivePath);

    // Zip names are UTF-8 when flagged so; unflagged names are taken as UTF-8 when valid,
    // else as the old DOS code page.
    static QString decodeZipName(const QByteArray& raw, bool utf8Flag);
};

} // namespace arc
