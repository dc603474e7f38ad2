/*
 * Keeps the cloud-transfer state on the shared app delegate: the mode, the selected files and the
 * file being uploaded. Each call does nothing, or returns defaults, when there is no shared
 * delegate. The FTP upload sets files without touching the mode, and finishing clears only the
 * files. mode() reads any value other than UploadSelection as BrowseAndDownload.
 */
#include "shared/CloudTransferFlow.h"

#include "shell/MTAppDelegate.h"

void CloudTransferFlow::startBrowsing() {
    if (MTAppDelegate* app = MTAppDelegate::shared())
        app->cloundFileType = CloudMode::BrowseAndDownload;
}

void CloudTransferFlow::startUpload(const QStringList& paths) {
    if (MTAppDelegate* app = MTAppDelegate::shared()) {
        app->cloundFileType = CloudMode::UploadSelection;
        app->arrSelectedFiles = paths;
    }
}

void CloudTransferFlow::startFtpUpload(const QStringList& paths) {
    if (MTAppDelegate* app = MTAppDelegate::shared())
        app->arrSelectedFiles = paths;
}

void CloudTransferFlow::noteUploading(const QString& path) {
    if (MTAppDelegate* app = MTAppDelegate::shared())
        app->strUploadFile = path;
}

void CloudTransferFlow::finishUpload() {
    if (MTAppDelegate* app = MTAppDelegate::shared())
        app->arrSelectedFiles.clear();
}

CloudTransferFlow::Mode CloudTransferFlow::mode() {
    const MTAppDelegate* app = MTAppDelegate::shared();
    return app && app->cloundFileType == CloudMode::UploadSelection ? CloudMode::UploadSelection
                                                                    : CloudMode::BrowseAndDownload;
}

QStringList CloudTransferFlow::files() {
    const MTAppDelegate* app = MTAppDelegate::shared();
    return app ? app->arrSelectedFiles : QStringList();
}
