/*
 * Runs the FTP server form: four rows of label and text field, whose text is kept in m_typed so
 * rebuilt cells show it again. The stored title, host and login are read at load, and the password
 * arrives later through a callback. "Done" calls checkFTPSetting, which saves the form and starts
 * a listing of the host in the same step. The reader reports back through addListEntries and
 * receiveDidStopWithStatus. finishTestIfAnswered waits for both the listing's end status and the
 * save's answer, then records whether the test passed, shows the result and, on success, leaves
 * the screen.
 */
#include "FTP/FTPSettingViewController.h"

#include "FTP/FtpServerSettings.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ResizingView.h"
#include "ui/RightMarginKeeper.h"
#include "ui/TextField.h"
#include "widgets/ActivityPanel.h"

#include <utility>

namespace {

// A one-button alert used for every message on this form; the title may be empty.
void showPlainAlert(const QString& title, const QString& message) {
    auto* alert = new ui::AlertView(title, message, nullptr, QStringLiteral("Ok"), {});
    alert->show();
}

} // namespace

FTPSettingViewController::FTPSettingViewController(QObject* parent) : ui::ViewController(parent) {
    // The reader's hooks capture this, so they are cleared in the destructor before the reader can
    // call them again.
    m_reader.addListEntries = [this](const QList<ftp::FtpEntry>& entries) { addListEntries(entries); };
    m_reader.receiveDidStopWithStatus = [this](const QString& status) { receiveDidStopWithStatus(status); };
}

FTPSettingViewController::~FTPSettingViewController() {
    // Leaving mid-test: the stream closes with the reader and the test has no outcome.
    m_reader.receiveDidStopWithStatus = nullptr;
    m_reader.addListEntries = nullptr;
    // Takes down the busy panel if a test or a wait for the password was still showing it.
    m_busy.release();
}

void FTPSettingViewController::loadView() {
    auto* view = new ui::ResizingView;
    view->setAutoFillBackground(true);
    tblView = new ui::TableView(ui::TableView::Style::Grouped, view);
    tblView->setRowHeight(kRowHeight);
    tblView->setDataSource(this);
    tblView->setDelegate(this);
    // The table fills the whole view on every resize.
    view->onResize = [this] { tblView->setGeometry(0, 0, this->view()->width(), this->view()->height()); };
    setView(view);
}

void FTPSettingViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    setTitle(QStringLiteral("FTP Server"));
    auto* done = new ui::BarButtonItem(fnd::Localized::string(QStringLiteral("navigation_btnDone")),
                                       ui::BarButtonItem::Style::Plain, this);
    done->onTap = [this](ui::BarButtonItem*) { checkFTPSetting(); };
    navigationItem().setRightBarButtonItem(done);

    // Row labels and placeholders, indexed by row 0 to 3; the asterisk marks the one required
    // field, the host.
    arrValue = {QStringLiteral("Title"), QStringLiteral("Host IP *"), QStringLiteral("Login"),
                QStringLiteral("Password")};
    arrTextBoxValue = {QStringLiteral("Optional"), QStringLiteral("eg. 192.168.10.190"),
                       QStringLiteral("Optional"), QStringLiteral("Optional")};
    strTitle = FtpServerSettings::title();
    strHost = FtpServerSettings::host();
    strUser = FtpServerSettings::userName();
    // The password slot starts empty; the stored one is filled in when loadPassword answers.
    m_typed = {strTitle, strHost, strUser, QString()};
    // The answer can come after the user has typed a password or tapped Done, and m_passwordEdited
    // and m_doneWaiting cover those cases. m_doneWaiting is cleared before checkFTPSetting runs
    // again, because that method returns early while it is set.
    FtpServerSettings::loadPassword(this, [this](const QString& password, const QString& error) {
        // On a read error the state becomes Unknown, so a later save leaves the stored password as
        // it is unless the user types a new one.
        m_password = error.isEmpty() ? PasswordState::Loaded : PasswordState::Unknown;
        if (!error.isEmpty()) {
            showPlainAlert(QString(), error);
        } else {
            // strPass is the stored password, which save compares against to tell whether the
            // password changed.
            strPass = password;
            // Shown unless the user has typed a password meanwhile.
            if (!m_passwordEdited) {
                m_typed[3] = password;
                // The password field exists only if its cell has been built; otherwise the new
                // m_typed value shows when it is.
                if (ui::TextField* field = textFieldWithTag(4))
                    field->setText(password);
            }
        }
        // "Done" tapped before the password arrived goes on now.
        if (std::exchange(m_doneWaiting, false))
            checkFTPSetting();
    });
    tblView->reloadData();
}

ui::TableViewCell* FTPSettingViewController::tableViewCellForRowAtIndexPath(ui::TableView*,
                                                                            const ui::IndexPath& indexPath) {
    const int row = indexPath.row;
    auto* cell = new ui::TableViewCell(ui::TableViewCell::Style::Subtitle, QString());
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    QWidget* content = cell->contentView();

    // QStringList::value gives an empty string for a row outside 0 to 3.
    auto* label = new ui::Label(arrValue.value(row), content);
    label->setGeometry(25, 10, 100, 40);
    if (appDelegate)
        appDelegate->formatTheFileNameLabel(label);

    // The field reaches the row's right edge, however wide the table is.
    auto* field = new ui::TextField(content);
    field->setGeometry(150, 10, 80, 40);
    new ui::RightMarginKeeper(field, 10, QWIDGETSIZE_MAX, 80);
    // Tags run 1 to 4 so textFieldWithTag can map a field back to its row; tag 2 is the host, row
    // 1.
    field->setTag(row + 1);
    field->setPlaceholder(arrTextBoxValue.value(row));
    // Filled from m_typed, not from the stored settings, so a reload keeps what the user typed.
    field->setText(m_typed.value(row));
    field->setSecureTextEntry(row == 3);
    // No automatic capitals or corrections: hosts, logins and passwords are typed as they are.
    field->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText |
                               (row == 3 ? Qt::ImhSensitiveData | Qt::ImhHiddenText : Qt::ImhNone));
    field->setFrame(false);
    // Copies each edit into m_typed by row. m_passwordEdited stays true once the password field
    // has changed, even if it is cleared again.
    field->onTextChanged = [this, row](ui::TextField* f) {
        m_typed[row] = f->text();
        m_passwordEdited = m_passwordEdited || row == 3;
    };
    return cell;
}

void FTPSettingViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table,
                                                                const ui::IndexPath& indexPath) {
    table->deselectRowAtIndexPath(indexPath, true);
}

ui::TextField* FTPSettingViewController::textFieldWithTag(int tag) const {
    if (!tblView)
        return nullptr;
    // Tag n lives in section 0, row n - 1; a row the table has no cell for gives null.
    ui::TableViewCell* cell = tblView->cellForRowAtIndexPath({0, tag - 1});
    if (!cell)
        return nullptr;
    for (ui::TextField* field : cell->contentView()->findChildren<ui::TextField*>())
        if (field->tag() == tag)
            return field;
    return nullptr;
}

void FTPSettingViewController::showIndicator(const QString& title) {
    // Without an app delegate no panel is shown.
    if (appDelegate)
        m_busy = appDelegate->holdActivityIndicator(view(), title);
}

void FTPSettingViewController::checkFTPSetting() {
    // One test at a time: a Done tap is ignored while a test runs or while the form waits for the
    // stored password.
    if (m_testRunning || m_doneWaiting)
        return;
    // The values are copied now, so typing during the test does not change what is saved or sent.
    const QString title = m_typed[0], host = m_typed[1], userName = m_typed[2], password = m_typed[3];
    if (host.isEmpty()) {
        showPlainAlert(QString(), QStringLiteral("You should specify the host"));
        return;
    }
    // The saved password is kept until the user changes it: until it has arrived, "Done" waits.
    if (m_password == PasswordState::Loading && !m_passwordEdited) {
        m_doneWaiting = true;
        showIndicator(QStringLiteral("Establishing Connection"));
        return;
    }
    // While the stored password is unreadable and untouched, save is given no password, so the
    // stored one is kept.
    const bool passwordKnown = m_password == PasswordState::Loaded || m_passwordEdited;
    m_testRunning = true;
    // Both answers are cleared so that finishTestIfAnswered waits for this run's listing status
    // and save reply.
    m_outcome.reset();
    m_saveError.reset();
    showIndicator(QStringLiteral("Establishing Connection"));
    // The lambda captures host, login and password by value, and the listing is started from the
    // run loop rather than inside this call.
    fnd::RunLoop::after(this, 0, [this, host, userName, password] {
        startReceiveAndwithUsetNameAndWithPassWord(host, userName, password);
    });
    FtpServerSettings::save(title, host, userName, passwordKnown ? std::optional(password) : std::nullopt,
                            strPass, this, [this, password, passwordKnown](const QString& error) {
                                // Even an empty error fills m_saveError, and that is what marks
                                // the save as answered.
                                m_saveError = error;
                                // strPass follows the store only when a password was actually
                                // written or removed, so the next save compares against what is
                                // stored.
                                if (error.isEmpty() && passwordKnown)
                                    strPass = password;
                                finishTestIfAnswered();
                            });
}

void FTPSettingViewController::startReceiveAndwithUsetNameAndWithPassWord(const QString& host,
                                                                          const QString& userName,
                                                                          const QString& password) {
    // Entries from any earlier test are dropped before the new listing begins.
    listEntries.clear();
    // An empty login is anonymous: the typed password is not sent then.
    m_reader.startReceive(host, userName.isEmpty() ? ftp::FtpCredentials{}
                                                   : ftp::FtpCredentials{userName, password});
}

void FTPSettingViewController::addListEntries(const QList<ftp::FtpEntry>& entries) {
    // An empty batch adds nothing and has no first entry to read an owner from.
    if (entries.isEmpty())
        return;
    listEntries << entries;
    // The first entry of each non-empty batch offers its owner as the server's display name;
    // noteOwnerName ignores a blank one.
    FtpServerSettings::noteOwnerName(entries.first().kCFFTPResourceOwner);
}

void FTPSettingViewController::receiveDidStopWithStatus(const QString& status) {
    fnd::Log::write(QStringLiteral("status-%1").arg(status));
    m_reader.updateStatus(status);
    // The status text is the test result: an empty status means the listing ended without an
    // error.
    m_outcome = status;
    finishTestIfAnswered();
}

void FTPSettingViewController::finishTestIfAnswered() {
    // The test ends once the listing has ended and the store has answered the save.
    if (!m_testRunning || !m_outcome || !m_saveError)
        return;
    // Cleared first so that a late second answer finds no running test and returns.
    m_testRunning = false;
    m_busy.release();
    // A failed save counts as a failed test even if the listing succeeded.
    if (!m_saveError->isEmpty()) {
        // Without its password the server cannot be browsed.
        FtpServerSettings::setTested(false);
        showPlainAlert(QStringLiteral("Server is not Reachable"),
                       QStringLiteral("The password could not be saved. %1").arg(*m_saveError));
        return;
    }
    if (m_outcome->isEmpty()) {
        FtpServerSettings::setTested(true);
        showPlainAlert(QStringLiteral("Server Connected"),
                       QStringLiteral("FTP server successfully connected. Goto Downloads->FTP Access."));
        // On success the form closes and goes back to the screen that pushed it.
        if (auto* nav = navigationController())
            nav->popViewControllerAnimated(true);
        return;
    }
    // Any non-empty status means the listing failed.
    FtpServerSettings::setTested(false);
    showPlainAlert(QStringLiteral("Server is not Reachable"),
                   QStringLiteral("FTP server is not reachable, please check the given credentials. See user "
                                  "manual for help."));
}
