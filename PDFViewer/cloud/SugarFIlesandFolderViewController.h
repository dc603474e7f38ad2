#pragma once
#include "cloud/SugarSyncBrowser.h"

// One SugarSync folder below the root. Downloads from here are fetched at once, under a
// progress alert, replacing a file of that name once the whole file has come.
class SugarFIlesandFolderViewController : public SugarSyncBrowser {
    Q_OBJECT
  public:
    explicit SugarFIlesandFolderViewController(QObject* parent = nullptr);

    void DownoloadingTheSugarSuyncFile(const QString& folder) override;

    // The folder shown; set by the opener before the screen shows.
    SugarSyncItem SugarSyncCollection;

  protected:
    void viewDidLoad() override;
    void startLoading() override;
    QUrl uploadParent() const override { return SugarSyncCollection.ref; }
    PasteSource::Value pasteSource() const override { return PasteSource::SugarSyncFolderFile; }
};
