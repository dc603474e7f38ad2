#pragma once
#include <QString>

// Where an entry of the recent list lies now. Entries are full paths from the installation
// that stored them; the part after "/Documents/" is joined to the current Documents folder,
// so entries survive a move of the home.
class RecentPath {
  public:
    // The entry's path under the current Documents folder; empty when it names none.
    // With several "/Documents/" in the entry, the first whose file exists wins, and the
    // last one when none does.
    static QString reroot(const QString& stored);
    // The path as the lists show it: relative to Documents, the private folder as "Private".
    static QString shownName(const QString& path);
};
