#pragma once
#include "cloud/BoxEntry.h"
#include "cloud/CloudBrowser.h"

#include <QPointer>
#include <memory>

class BoxClient;
namespace ui {
class BarButtonItem;
}

// One folder of the signed-in Box account, by id ("0" the root); a folder row pushes the
// next level onto the browser's own navigation stack. A tapped file downloads into the
// root of the library; "Select" sends the files chosen in the main list, one after the
// other, into the folder shown; "Logout" signs out. The screen's requests die with it.
class BoxBrowserTableViewController : public CloudBrowser {
    Q_OBJECT
  public:
    // The root folder.
    explicit BoxBrowserTableViewController(QObject* parent = nullptr);
    explicit BoxBrowserTableViewController(const QString& folderID, QObject* parent = nullptr);
    ~BoxBrowserTableViewController() override;

    QString folderID;
    BoxEntry rootFolder;
    QList<BoxEntry> arrFolder;
    QList<BoxEntry> arrFiles;
    int index = 0;
    QPointer<ui::BarButtonItem> btnSelect;
    QPointer<ui::BarButtonItem> btnLogout;
    QPointer<ui::BarButtonItem> btnCancel;

    // --- Actions ---
    void refreshTableViewSource();
    // Downloads the file of row `row` of the file section.
    void downloadFile(int row);
    // Sends the selected files, one after the other, into the folder shown.
    void uploadFileHere();
    void logoutCurrentUser();
    void DismissBrowserViewControlller();
    using CloudBrowser::showIndicator;
    // The client of this screen, made on first use.
    BoxClient& client();

    // --- Rotation: always allowed ---
    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int folderCount() const override { return int(arrFolder.size()); }
    int fileCount() const override { return int(arrFiles.size()); }
    FileRowBuilder::CloudRow cloudRow(bool folder, int row) const override;
    void openFolder(int row) override;
    void chooseFile(int row) override { index = row; }
    void downloadChosenFile() override { downloadFile(index); }
    QStringList questionButtons() const override;
    void sendFile(const QString& path, std::function<void(const QString&)> done) override;
    void showUploadStep(const QString& name) override;
    void endUploadStep() override { hideIndicator(); }
    void uploadRunEnded() override;

  private:
    void showError(const QString& message);

    std::unique_ptr<BoxClient> m_client;
    // Answers of a listing that an appearance since has replaced are dropped.
    int m_listing = 0;
};
