#pragma once
#include "common/PendingScreen.h"

#include <QStringList>

// One folder of the linked Dropbox account, for a download (0) or an upload (1).
class DropBoxFileListViewController : public PendingScreen {
    Q_OBJECT
  public:
    explicit DropBoxFileListViewController(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("Dropbox"), parent) {}
    int DropboxViewControllerFileOperationType = 0;
    QStringList arrFilesToUpload;
};
