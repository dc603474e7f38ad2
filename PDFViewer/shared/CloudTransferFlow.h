#pragma once
#include "common/Names.h"

#include <QStringList>

// The cloud browsers' mode and files in the state object (`cloundFileType`,
// `arrSelectedFiles`): written here before a browser or an upload screen opens.
class CloudTransferFlow {
  public:
    using Mode = CloudMode::Value;

    // Browse a service and download from it.
    static void startBrowsing();
    // Upload `paths` to a cloud service.
    static void startUpload(const QStringList& paths);
    // Upload `paths` over FTP: the files only, the cloud mode stays.
    static void startFtpUpload(const QStringList& paths);

    // The file a cloud browser is sending now (`strUploadFile`).
    static void noteUploading(const QString& path);
    // A cloud browser has sent every file of its upload: the list is emptied.
    static void finishUpload();

    static Mode mode();
    static QStringList files();
};
