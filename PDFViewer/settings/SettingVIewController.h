#pragma once
#include "preview/QLPreviewController.h"
#include "ui/AlertView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QStringList>

class MTAppDelegate;
namespace ui {
class Switch;
class TableView;
class TapGestureRecognizer;
} // namespace ui

// The settings screen: the passcode lock, the PDF viewer choice, FTP settings, three
// switches, the user guide, links to the maker and the other applications.
class SettingVIewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public ui::AlertViewDelegate,
                              public preview::QLPreviewControllerDataSource {
    Q_OBJECT
  public:
    enum Section { Security, PdfViewer, FtpServer, Other, UserManual, Share, MoreApps, Footer, SectionCount };
    enum ShareRow { RateRow, TellAFriendRow, BusinessRow, BugRow, QueryRow, RecoveryRow };

    explicit SettingVIewController(QObject* parent = nullptr);
    ~SettingVIewController() override;

    // Switch actions (the switch's new value is what counts).
    void hideShowCustomViewer(ui::Switch* sender);
    void hideShowStatusBar(ui::Switch* sender);
    void Changeorientation(ui::Switch* sender);
    void ChangeAudioSetting(ui::Switch* sender);
    // Shows the user guide at this row once its copy in the cache is ready.
    void ReadFile(int row);
    void ShowHideNavigationBar();
    // Composes a mail; an empty recipient gives no recipients.
    void emailSubjectAndWithT0AndWithBody(const QString& subject, const QString& recipient,
                                          const QString& body);
    // The text under the last section.
    static QString footerText();

    ui::TableView* tblView = nullptr;
    MTAppDelegate* appDelegate = nullptr;
    QStringList arrShare;
    QStringList arrOther;
    QStringList arrTemp;
    QPointer<ui::TapGestureRecognizer> singletap;
    bool isNavController = false;
    // The switch of each row in section Other, and the Custom one (while their cells exist).
    ui::Switch* switchAt(Section section, int row) const;
    ui::AlertView* ratingAlert() const { return m_ratingAlert; }

    // Table
    int numberOfSectionsInTableView(ui::TableView*) override { return SectionCount; }
    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;
    QString tableViewTitleForHeaderInSection(ui::TableView* table, int section) override;
    QString tableViewTitleForFooterInSection(ui::TableView* table, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return 46; }
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView*,
                                                                   const ui::IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;

    void alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) override;

    int numberOfPreviewItemsInPreviewController(preview::QLPreviewController*) override;
    QUrl previewControllerPreviewItemAtIndex(preview::QLPreviewController*, int index) override;

    bool shouldAutorotate() override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

  private:
    void shareRowTapped(int row);
    void setBarsHidden(bool hidden);
    void showGuide(int row);

    QPointer<ui::AlertView> m_ratingAlert;
    bool m_statusBarWanted = false;
    bool m_openingGuide = false;
    QString m_guidePath;
};
