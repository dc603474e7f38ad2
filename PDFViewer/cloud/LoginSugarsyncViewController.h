#pragma once
#include "shell/DisplayHold.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>

class MTAppDelegate;
namespace ui {
class BarButtonItem;
class TableViewCell;
class TextField;
} // namespace ui

// The SugarSync sign-in form: e-mail and password. A sign-in the service accepts keeps
// the user name in the settings store and the password in the credential store, then
// closes; Cancel closes and keeps nothing, even while a sign-in is under way.
class LoginSugarsyncViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
    Q_OBJECT
  public:
    explicit LoginSugarsyncViewController(QObject* parent = nullptr);
    ~LoginSugarsyncViewController() override;

    void didPressLogin();
    void didPressCancel();
    void updateActionButton();
    void showIndicator(const QString& title);
    void errorWithTitleMessage(const QString& title, const QString& message);
    ui::TableViewCell* newCellWithTitleTextField(const QString& title, ui::TextField* textField);
    bool isSigningIn() const { return m_pending; }

    QPointer<ui::TableView> tableView;
    QPointer<ui::TableViewCell> emailCell;
    QPointer<ui::TextField> emailField;
    QPointer<ui::TableViewCell> passwordCell;
    QPointer<ui::TextField> passwordField;
    bool hasAppeared = false;
    MTAppDelegate* appDelegate = nullptr;
    QPointer<ui::BarButtonItem> loginButton;

    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return 2; }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;
    double tableViewHeightForHeaderInSection(ui::TableView*, int section) override;
    double tableViewHeightForFooterInSection(ui::TableView*, int) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return false; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

  private:
    void beganEditing();
    void signedIn(const QString& user, const QString& password);
    void finishAttempt();

    bool m_pending = false;
    // Each attempt's number: an answer for an older (or cancelled) attempt is dropped.
    int m_attempt = 0;
    // The busy panel while this screen works.
    DisplayHold m_busy;
};
