#pragma once
#include "cloud/SugarSyncBrowser.h"

// The root of the signed-in SugarSync account: its magic briefcase. It signs in with the
// stored user name and password, asks for the user record and lists the briefcase; a step
// that fails says why in place of the rows. Downloads from here go through the download
// queue; "Select" works once the briefcase's address is known.
class SugarSynclistViewController : public SugarSyncBrowser {
    Q_OBJECT
  public:
    explicit SugarSynclistViewController(QObject* parent = nullptr);

    void DownoloadingTheSugarSuyncFile(const QString& folder) override;

    QUrl magicBriefcaseurl;

  protected:
    void viewDidLoad() override;
    void startLoading() override;
    QUrl uploadParent() const override { return magicBriefcaseurl; }
    PasteSource::Value pasteSource() const override { return PasteSource::SugarSyncRootFile; }

  private:
    void signedIn();
};
