#pragma once
#include "cloud/CloudBrowser.h"
#include "cloud/DropboxClient.h"

#include <QPointer>
#include <QStringList>
#include <memory>

namespace ui {
class BarButtonItem;
class Toolbar;
} // namespace ui

// One folder of the linked Dropbox, for a download (0) or an upload (1). A tapped file is
// downloaded into a library folder chosen with the destination picker; the upload-here
// button sends the files selected in the main list, one after the other, into the folder
// shown. Every folder level is a screen of the browser's own navigation stack.
class DropBoxFileListViewController : public CloudBrowser, public DropboxClientDelegate {
    Q_OBJECT
  public:
    enum Mode { Download = 0, Upload = 1 };

    explicit DropBoxFileListViewController(QObject* parent = nullptr);
    ~DropBoxFileListViewController() override;

    int DropboxViewControllerFileOperationType = Download;
    // Empty from the opener means the root ("/").
    QString strCurrentDirectory;
    QStringList arrFilesToUpload;
    QList<DropboxEntry> arrFolder;
    QList<DropboxEntry> arrFiles;
    QString downloadPath;
    QPointer<ui::Toolbar> toolBar;
    QPointer<ui::BarButtonItem> btnSelectDir;
    QPointer<ui::BarButtonItem> btnLogOut;

    // --- Actions ---
    void getTheDropBoxFiles();
    void btnSelectClicked();
    void btnLogOutCLicked();
    void uploadFile();
    void DownoloadingTheDropBoxFile(const QString& folder) override;
    // The client of this screen, made on first use.
    DropboxClient* restClient();

    // --- Client callbacks ---
    void clientLoadedMetadata(DropboxClient*, const DropboxEntry& folder) override;
    void clientLoadMetadataFailed(DropboxClient*, const DropboxError& error) override;
    void clientLoadProgress(DropboxClient*, double progress, const QString&) override;
    void clientLoadedFile(DropboxClient*, const QString& destinationPath) override;
    void clientLoadFileFailed(DropboxClient*, const DropboxError& error) override;
    void clientUploadProgress(DropboxClient*, double progress, const QString&, const QString&) override;
    void clientUploadedFile(DropboxClient*, const QString&, const QString&, const DropboxEntry&) override;
    void clientUploadFileFailed(DropboxClient*, const DropboxError& error) override;

    // --- Rotation ---
    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;
    void didRotateFromInterfaceOrientation(fnd::Orientation from) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;

    int folderCount() const override { return int(arrFolder.size()); }
    int fileCount() const override { return int(arrFiles.size()); }
    FileRowBuilder::CloudRow cloudRow(bool folder, int row) const override;
    void openFolder(int row) override;
    void chooseFile(int row) override;
    void downloadChosenFile() override;
    QStringList uploadFiles() const override { return arrFilesToUpload; }
    bool isUploadMode() const override { return DropboxViewControllerFileOperationType == Upload; }
    void sendFile(const QString& path, std::function<void(const QString&)> done) override;
    void showUploadStep(const QString& name) override;

  private:
    std::unique_ptr<DropboxClient> m_client;
    std::function<void(const QString&)> m_sent;
};
