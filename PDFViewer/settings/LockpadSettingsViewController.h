#pragma once
#include "foundation/NotificationCenter.h"
#include "settings/PrivateAccessViewDelegate.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

namespace ui {
class TableView;
}

// The Security screen: turns the application passcode on or off and changes it, each
// through a password screen presented in the right mode. It reads only whether a
// passcode is set, never the passcode.
class LockpadSettingsViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public PrivateAccessViewDelegate {
    Q_OBJECT
  public:
    explicit LockpadSettingsViewController(QObject* parent = nullptr);

    void reloadView();
    void didDismissViewController() override { reloadView(); }
    void gotoSetting();

    ui::TableView* tblView = nullptr;

    int numberOfSectionsInTableView(ui::TableView*) override { return 2; }
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return 1; }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView*,
                                                                   const ui::IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;
    bool shouldAutorotate() override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

  private:
    bool isPasscodeOn = false;
    void presentPasswordScreen(std::unique_ptr<ui::ViewController> screen, bool isChangeScreen);
    fnd::ObserverToken m_passcodeObserver;
};
