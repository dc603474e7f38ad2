#pragma once
#include <QString>

// The special folders of the library: Documents/.Private, Backup and Recents themselves
// (canonical comparison). They are never selected, renamed, moved, pasted over or removed.
class ReservedFolders {
  public:
    static bool isSpecialFolder(const QString& path);
    // A name that would reach the private folder from the library root (".Private", or the
    // name the lists show for it), in any case.
    static bool isPrivateName(const QString& name);
};
