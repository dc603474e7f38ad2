/*
 * Runs a two-field SugarSync sign-in form and stores the credentials once the service accepts
 * them. The cells are built once and cached. Each field re-checks the Link button after an edit,
 * and Return moves from the e-mail field to the password field or submits the form. didPressLogin
 * checks the network, shows the busy panel and calls the connector's signIn on the next run-loop
 * turn. A success goes to signedIn, which writes the password to the keychain, then saves the user
 * name only if that write succeeded, then closes the screen. Every callback compares its captured
 * attempt number with m_attempt, so answers to a cancelled or older attempt return without effect.
 */
#include "cloud/LoginSugarsyncViewController.h"

#include "cloud/SugarSyncConnector.h"
#include "common/LocalizedKey.h"
#include "common/Names.h"
#include "foundation/Device.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/SettingsStore.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/ImageView.h"
#include "ui/ResizingView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"

#include <QEvent>

namespace {
// Keeps a form field as wide as its cell allows (flexible width), never under 180 points.
class FieldWidth : public QObject {
  public:
    FieldWidth(QWidget* content, QWidget* field) : QObject(field), m_field(field) {
        content->installEventFilter(this);
    }
    // On every resize of the cell's content, the field stays at x 112 and takes the content width
    // minus 124, but never less than 180: a 320-wide content gives 196. Returning false lets the
    // content view handle the resize as well.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            m_field->setGeometry(112, 11, std::max(180, static_cast<QWidget*>(watched)->width() - 124), 24);
        return false;
    }

  private:
    QWidget* m_field;
};
} // namespace

LoginSugarsyncViewController::LoginSugarsyncViewController(QObject* parent) : ui::ViewController(parent) {}

LoginSugarsyncViewController::~LoginSugarsyncViewController() {
    // A busy panel still held when the screen goes away is let go here.
    m_busy.release();
}

void LoginSugarsyncViewController::loadView() {
    auto* view = new ui::ResizingView;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, ui::Color::groupedBackground());
    view->setPalette(palette);
    tableView = new ui::TableView(ui::TableView::Style::Grouped, view);
    // The form follows the view's size (flexible margins, width and height).
    view->onResize = [this] {
        const QRect bounds = this->view()->rect();
        // The bounds are the view's own rect, so x works out to 0 and the table fills the whole
        // view.
        tableView->setGeometry(bounds.width() / 2 - this->view()->width() / 2, bounds.y(),
                               this->view()->width(), bounds.height());
    };
    setView(view);
}

void LoginSugarsyncViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    auto* cancel = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Cancel, this);
    cancel->onTap = [this](ui::BarButtonItem*) { didPressCancel(); };
    navigationItem().setLeftBarButtonItem(cancel);
    setTitle(QStringLiteral("SugarSync"));

    tableView->setBackgroundColor(ui::Color::groupedBackground());
    // Scrolling is off, yet beganEditing still moves the form by setting the content offset.
    tableView->setScrollEnabled(false);
    tableView->setDataSource(this);
    tableView->setDelegate(this);

    loginButton = new ui::BarButtonItem(key("btnLink"), ui::BarButtonItem::Style::Done, this);
    loginButton->onTap = [this](ui::BarButtonItem*) { didPressLogin(); };
    navigationItem().setRightBarButtonItem(loginButton);

    // An empty area above the form and an empty button below it.
    auto* header = new QWidget;
    header->resize(320, 152);
    auto* image = new ui::ImageView(ui::Image(), header);
    image->setGeometry(0, 7, 320, 152);
    tableView->setTableHeaderView(header);
    auto* footer = new ui::Button(ui::Button::Type::Custom);
    footer->resize(264, fnd::Device::isPad() ? 44 : 36);
    tableView->setTableFooterView(footer);
}

void LoginSugarsyncViewController::viewWillAppear(bool) {
    // hasAppeared also decides whether beganEditing animates its move.
    hasAppeared = true;
    updateActionButton();
}

void LoginSugarsyncViewController::viewDidAppear(bool) {
    // Only on an iPad in portrait does the e-mail field take focus by itself.
    if (fnd::Device::isPad() && !fnd::Device::isLandscape() && emailField)
        emailField->becomeFirstResponder();
}

void LoginSugarsyncViewController::viewWillDisappear(bool) {
    hasAppeared = false;
}

// --- Form ---

ui::TableViewCell* LoginSugarsyncViewController::newCellWithTitleTextField(const QString& title,
                                                                           ui::TextField* textField) {
    auto* cell = new ui::TableViewCell(ui::TableViewCell::Style::Default, QString());
    cell->textLabel()->setText(title);
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    textField->setParent(cell->contentView());
    // The field starts 180 wide. FieldWidth is parented to the field, so it goes away with the
    // field, and it widens the field on each resize.
    textField->setGeometry(112, 11, 180, 24);
    new FieldWidth(cell->contentView(), textField);
    textField->setFrame(false);
    textField->shouldChange = [this](ui::TextField*, ui::TextField::Range, const QString&) {
        // Asked before the change: the button looks once the new text is in.
        fnd::RunLoop::after(this, 0, [this] { updateActionButton(); });
        return true;
    };
    textField->onTextChanged = [this](ui::TextField*) {
        fnd::RunLoop::after(this, 0, [this] { updateActionButton(); });
    };
    textField->onBeginEditing = [this](ui::TextField*) { beganEditing(); };
    textField->shouldReturn = [this](ui::TextField* field) {
        // Return in the e-mail field moves focus to the password field. Return in the password
        // field, or when the password field is gone, submits the form.
        if (field == emailField.data() && passwordField)
            passwordField->becomeFirstResponder();
        else
            didPressLogin();
        return true;
    };
    return cell;
}

ui::TableViewCell* LoginSugarsyncViewController::tableViewCellForRowAtIndexPath(ui::TableView*,
                                                                                const ui::IndexPath& ip) {
    if (ip.row == 0) {
        // Each cell and its field are made once and kept, so the table gets the same cell every
        // time it asks.
        if (!emailCell) {
            emailField = new ui::TextField;
            emailField->setPlaceholder(QStringLiteral("name@example.com"));
            emailField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase |
                                            Qt::ImhNoPredictiveText);
            emailCell = newCellWithTitleTextField(QStringLiteral("Email"), emailField);
        }
        return emailCell;
    }
    // Any row other than 0 is the password row.
    if (!passwordCell) {
        passwordField = new ui::TextField;
        passwordField->setPlaceholder(QStringLiteral("Required"));
        passwordField->setSecureTextEntry(true);
        passwordField->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
        passwordCell = newCellWithTitleTextField(QStringLiteral("Password"), passwordField);
    }
    return passwordCell;
}

double LoginSugarsyncViewController::tableViewHeightForHeaderInSection(ui::TableView*, int section) {
    return section == 0 ? 53 : -1;
}

double LoginSugarsyncViewController::tableViewHeightForFooterInSection(ui::TableView*, int) {
    return fnd::Device::isPad() ? 80 : 0;
}

void LoginSugarsyncViewController::tableViewDidSelectRowAtIndexPath(ui::TableView*, const ui::IndexPath& ip) {
    // A tap anywhere on a row focuses that row's field: row 0 holds the e-mail field, any other
    // row the password field.
    ui::TextField* field = ip.row == 0 ? emailField.data() : passwordField.data();
    if (field)
        field->becomeFirstResponder();
}

void LoginSugarsyncViewController::beganEditing() {
    if (!fnd::Device::isPad() && tableView)
        tableView->setContentOffset(QPoint(0, 150), hasAppeared);
}

void LoginSugarsyncViewController::updateActionButton() {
    if (!loginButton)
        return;
    // Link is enabled only while both fields exist and neither one is empty.
    loginButton->setEnabled(emailField && passwordField && !emailField->text().isEmpty() &&
                            !passwordField->text().isEmpty());
}

void LoginSugarsyncViewController::showIndicator(const QString& title) {
    // Without the delegate, no panel is shown.
    if (appDelegate)
        m_busy = appDelegate->holdActivityIndicator(view(), title);
}

void LoginSugarsyncViewController::errorWithTitleMessage(const QString& title, const QString& message) {
    (new ui::AlertView(title, message, nullptr, QStringLiteral("OK"), {}))->show();
}

// --- Sign-in ---

void LoginSugarsyncViewController::didPressLogin() {
    // One sign-in at a time: Return while one runs does nothing.
    if (m_pending || !appDelegate)
        return;
    // When offline, the attempt stops before anything is marked as pending.
    if (!appDelegate->connectedToNetwork()) {
        (new ui::AlertView(key("network_alert_title"), key("network_alert_message"), nullptr,
                           QStringLiteral("Ok"), {}))
            ->show();
        return;
    }
    const QString user = emailField ? emailField->text() : QString();
    const QString password = passwordField ? passwordField->text() : QString();
    // m_pending blocks a second press. The number taken on the next line lets each later answer
    // tell whether it still belongs to the current attempt.
    m_pending = true;
    const int attempt = ++m_attempt;
    showIndicator(QStringLiteral("Linking"));
    // The panel shows before the request leaves.
    fnd::RunLoop::after(this, 0, [this, attempt, user, password] {
        SugarSyncConnector* client = appDelegate ? appDelegate->sugarSyncClient.get() : nullptr;
        // The attempt is checked after the deferral: a Cancel in between has raised m_attempt, so
        // this step then does nothing.
        if (attempt != m_attempt)
            return;
        if (!client) {
            // finishAttempt runs before the alert, so the busy panel is gone and another press is
            // accepted.
            finishAttempt();
            errorWithTitleMessage(key("drop_Login_fail_login_alert_title"),
                                  tr("SugarSync is not set up in this build."));
            return;
        }
        client->signIn(user, password, this, [this, attempt, user, password](const CloudResult& result) {
            if (attempt != m_attempt)
                return;
            if (!result.ok()) {
                fnd::Log::write(QStringLiteral("SugarSync: the sign-in failed: ") + result.message);
                finishAttempt();
                // A refused account reads as the form's own message; any other cause as itself.
                errorWithTitleMessage(key("drop_Login_fail_login_alert_title"),
                                      result.cause == CloudResult::Cause::Refused
                                          ? key("drop_Login_fail_login_alert_message")
                                          : result.message);
                return;
            }
            // A success leaves m_pending set until the keychain write answers in signedIn.
            signedIn(user, password);
        });
    });
}

void LoginSugarsyncViewController::signedIn(const QString& user, const QString& password) {
    // The current number is captured again, so a Cancel during the keychain write also drops that
    // write's answer.
    const int attempt = m_attempt;
    // The password goes to the credential store only; the user name follows once it is there.
    fnd::Keychain::set(QString(Secret::SugarSyncPassword), password, this,
                       [this, attempt, user](const QString& error) {
                           if (attempt != m_attempt)
                               return;
                           finishAttempt();
                           if (!error.isEmpty()) {
                               // When the password cannot be stored, the client is signed out
                               // again, so the sign-in does not stand without a stored password.
                               if (appDelegate && appDelegate->sugarSyncClient)
                                   appDelegate->sugarSyncClient->signOut();
                               errorWithTitleMessage(key("drop_Login_fail_login_alert_title"), error);
                               return;
                           }
                           auto& settings = fnd::SettingsStore::standard();
                           // The user name is written only after the password is stored, and it is
                           // synchronized before the screen closes.
                           settings.setString(Setting::SugarSyncUserName, user);
                           settings.synchronize();
                           dismissViewControllerAnimated(true);
                       });
}

void LoginSugarsyncViewController::finishAttempt() {
    // Clears the pending flag and drops the busy panel, but leaves m_attempt alone: whether
    // pending answers still count is up to the caller.
    m_pending = false;
    m_busy.release();
}

void LoginSugarsyncViewController::didPressCancel() {
    if (m_pending) {
        // The sign-in under way ends here: its answer is dropped and the client forgets it.
        ++m_attempt;
        finishAttempt();
        if (appDelegate && appDelegate->sugarSyncClient)
            appDelegate->sugarSyncClient->signOut();
    }
    // The screen closes whether or not a sign-in was running.
    dismissViewControllerAnimated(true);
}
