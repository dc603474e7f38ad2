#pragma once
#include "archive/ArchiveResult.h"

#include <QString>
#include <QStringList>

namespace arc {

// The zip operations of the main list, each one call.
class ZipTool {
  public:
    // Packs the named items of `folder` into `archivePath`:
    //  - one file: one entry under the file's name;
    //  - one folder: its contents, without the folder's name as a prefix;
    //  - several items: each under "<item>/<relative path>" (a file simply as "<item>").
    // Folders are not stored, so empty ones are left out; links and special files are never
    // followed or stored. Nothing selected writes nothing. The archive appears only when
    // complete, and an existing file at archivePath is never replaced.
    static ArchiveResult zipItems(const QString& folder, const QStringList& names, const QString& archivePath,
                                  const ArchiveProgress& progress = {});

    // Packs folder/name for sending: the archive "<name>.zip" is made in a new private folder
    // below privateRoot, so no file of the user's is replaced or removed. The caller removes
    // that folder (the archive's parent) when done; on failure it is already gone.
    static ArchiveResult zipForAttachment(const QString& folder, const QString& name,
                                          const QString& privateRoot, QString* archivePath);

    // Extracts the zip archive into `destination` (made when missing), replacing files there.
    static ArchiveResult unzipInto(const QString& archivePath, const QString& destination,
                                   const ArchiveProgress& progress = {});

    // Extracts the zip archive into a new folder beside it, named after it without the
    // extension and made unique ("x 1", "x 2"…). `createdFolder` receives that folder's path.
    static ArchiveResult unzipBeside(const QString& archivePath, QString* createdFolder = nullptr,
                                     const ArchiveProgress& progress = {});
};

} // namespace arc
