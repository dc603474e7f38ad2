#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The special folders of the library: Documents/.Private, Backup and Recents themselves
// (canonical comparison). They are never selected, renamed, moved, pasted over or removed.
class ReservedFolders {
  public:
    static bool isSpecialFolder(const QString& path);
    // A name that would reach the private folder from the library root (".Private", or the
    // name the lists show for it), in any case.
    static bool isPrivateName(const QString& name);

    // The app's own folders of the library root, which a walk that mirrors a server into the
    // library never enters or replaces: the special folders, the private folder under either
    // name, "Imported Docs", the hand-over folder and the archive scratch folder.
    static QStringList keptOutOfDownloads();
    // The one rule for a name a server gives (FTP, Dropbox, Box, SugarSync, the queue): a
    // single plain name (no "/", "\", NUL, control character, "." or "..") directly in
    // `folder`, inside the library, never a folder that exists, and at the library root never
    // the name of one of the folders above (in any case).
    static std::optional<QString> remoteTarget(const QString& folder, const QString& remoteName);
    // The name part of that rule alone.
    static bool isSafeRemoteName(const QString& remoteName);
};
