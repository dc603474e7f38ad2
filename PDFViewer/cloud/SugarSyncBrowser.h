#pragma once
#include "cloud/CloudBrowser.h"
#include "cloud/SugarSyncItem.h"

#include <QPointer>
#include <optional>

class SugarSyncConnector;
namespace ui {
class BarButtonItem;
class Toolbar;
} // namespace ui

// What the two SugarSync screens share: one folder's folders and files, a tapped folder
// pushed as a folder screen, a tapped file downloaded into a library folder chosen with
// the destination picker, "Select" uploading the files selected in the main list into
// the folder shown, and "Logout".
class SugarSyncBrowser : public CloudBrowser {
    Q_OBJECT
  public:
    explicit SugarSyncBrowser(QObject* parent = nullptr);
    ~SugarSyncBrowser() override;

    void cancel();
    void uploadFileHere();
    void logoutCurrentUser();

    // "Size:%0.1f MB" from one mebibyte up, else "Size:%0.1f KB"; nothing for no size.
    static QString sizeText(qint64 bytes);
    // The item's own last-modified text as a date (UTC or with its offset); invalid when absent.
    static QDateTime modifiedDate(const SugarSyncItem& item);

    QList<SugarSyncItem> arrFolder;
    QList<SugarSyncItem> arrFiles;
    SugarSyncItem fileAttributel;
    QPointer<ui::Toolbar> toolBar;
    QPointer<ui::BarButtonItem> btnSelect;
    QPointer<ui::BarButtonItem> btnLogout;

    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;
    void willRotateToInterfaceOrientationDuration(fnd::Orientation, double) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;

    // Starts this screen's listing (once, when it loads).
    virtual void startLoading() = 0;
    // The folder uploads go into.
    virtual QUrl uploadParent() const = 0;
    virtual PasteSource::Value pasteSource() const = 0;

    SugarSyncConnector* client() const;
    // Shows a listing, or why there is none.
    void showItems(const QList<SugarSyncItem>& items, const QString& error = QString());
    // The destination of a download into `folder`: one plain name inside it, or none.
    std::optional<QString> destinationIn(const QString& folder) const;
    void setProgressOf(qint64 done, qint64 total);

    int folderCount() const override { return int(arrFolder.size()); }
    int fileCount() const override { return int(arrFiles.size()); }
    FileRowBuilder::CloudRow cloudRow(bool folder, int row) const override;
    void openFolder(int row) override;
    void chooseFile(int row) override { fileAttributel = arrFiles.at(row); }
    void downloadChosenFile() override { chooseDestination(pasteSource()); }
    bool knowsUploadTarget() const override { return uploadParent().isValid(); }
    void sendFile(const QString& path, std::function<void(const QString&)> done) override;
    void uploadRunEnded() override;
};
