#pragma once
#include <QString>

namespace fnd {

// The application's home and the folders inside it. Documents is canonical
// (no trailing "/", symlinks resolved) and is the one place that names the
// special folders. Settings, credentials and caches never live under Documents.
class Paths {
  public:
    // $PAGEWICK_HOME, else $XDG_DATA_HOME/pagewick (~/.local/share/pagewick).
    static QString defaultHome();
    // Sets the home and creates its layout. Returns false when it cannot be made.
    static bool setHome(const QString& dir);
    static QString home();

    static QString documents();
    static QString preferences();
    static QString applicationSupport();
    static QString caches();
    static QString tmp();

    // Special folders of Documents.
    static QString privateFolder(); // ".Private"
    static QString recents();       // "Recents"
    static QString backup();        // "Backup"
    static QString importedDocs();  // "Imported Docs"
    static QString inbox();         // "Inbox": where files handed over by other programs land
    static QString archiveTemp();   // "Archivequillmoss"

    // The iCloud stand-in: a local folder given at start-up; empty means unavailable.
    static QString iCloudContainer();
    static void setICloudContainer(const QString& dir);

    // Whether `path` names the same folder as `special` (canonical comparison).
    static bool isSame(const QString& path, const QString& special);
    static bool isDocumentsRoot(const QString& path) { return isSame(path, documents()); }
};

} // namespace fnd
