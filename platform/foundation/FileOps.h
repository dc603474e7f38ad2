#pragma once
#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <optional>

namespace fnd {

// The file helpers every part of the program uses.
class FileOps {
  public:
    // --- Path text (no file-system access) ---
    // "/a/b.pdf" -> "b.pdf"; trailing and doubled slashes are ignored; "/" -> "/".
    static QString lastPathComponent(const QString& path);
    // Text after the last dot of the last component; a leading or trailing dot
    // starts no extension: ".zip" -> "", "a." -> "", "a.tar.gz" -> "gz".
    static QString pathExtension(const QString& path);
    static QString deletingPathExtension(const QString& path);
    static QString deletingLastPathComponent(const QString& path);
    // Joins with exactly one "/" and drops doubled slashes.
    static QString appendingPathComponent(const QString& base, const QString& component);
    static QString appendingPathExtension(const QString& path, const QString& ext);

    // --- Confinement ---
    // The path with symlinks resolved as far as it exists, the rest cleaned.
    static QString canonical(const QString& path);
    // True when `path` is `base` or lies below it, compared component-wise on canonical paths.
    static bool isInside(const QString& base, const QString& path);
    static bool isStrictlyInside(const QString& base, const QString& path) {
        return isInside(base, path) && canonical(base) != canonical(path);
    }
    // Whether `name` may name one entry: not empty, not "." or "..", no "/", NUL or control characters.
    static bool isSafeName(const QString& name);
    // folder/name for a safe single name whose result stays inside folder; nullopt otherwise.
    static std::optional<QString> childPath(const QString& folder, const QString& name);
    // folder/relative for a relative path of safe components ("a/b" allowed) that stays inside.
    static std::optional<QString> descendantPath(const QString& folder, const QString& relative);

    // --- File system ---
    static bool exists(const QString& path);      // true for a dangling symlink too
    static bool isDirectory(const QString& path); // not following a symlink
    // Moves a file or folder; never replaces an existing target; works across file systems.
    static bool moveWithoutReplacing(const QString& from, const QString& to, QString* error = nullptr);
    // Copies a file or a folder tree (symlinks copied as links, never followed); never replaces.
    // Replace safely: puts the complete item at `staged` in `target`'s place, swapping the two
    // atomically where the file system can; what was at `target` is removed only once the
    // new item is on disk (that item and its folder are flushed, nothing else). On failure
    // `target` is as it was and `staged` is left to the caller. It may wait on the disk:
    // callers on the GUI thread run it on a worker.
    static bool replaceSafely(const QString& staged, const QString& target, QString* error = nullptr);
    // A fresh hidden name in `folder` for an item being prepared there.
    static QString stagingPath(const QString& folder);
    static bool copyRecursively(const QString& from, const QString& to, QString* error = nullptr);
    // Writes the whole file or nothing.
    static bool writeAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);
    // The same for a new file: written beside, moved into place, never over an existing item.
    static bool writeNewAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);
    // Calls visit for every entry below root (hidden ones included, symlinks not followed),
    // parents before children. Return false from visit to stop.
    static void walk(const QString& root, const std::function<bool(const QFileInfo&)>& visit);
    // Removes a file, a link or a whole folder tree (links are removed, not followed).
    static bool removeRecursively(const QString& path, QString* error = nullptr);
    // `name` when free in folder, else "name 1", "name 2"… (before the extension for files:
    // "Report 1.pdf").
    static QString firstFreeName(const QString& folder, const QString& name);
    // Counts the entries of a folder (hidden ones included), -1 when unreadable.
    static int entryCount(const QString& folder);

    // Test hook: pretend every rename crosses file systems.
    static void setForceCrossDevice(bool on);
};

} // namespace fnd
