/*
 * Runs the screen that replaces a stored secret: the passcode or the private-folder password, as
 * ChangePasswordMode picks. Showing the screen loads the stored secret asynchronously into
 * m_loaded. Done, or Return in the last field, calls ChangePassword, which needs that load, checks
 * the old value and the retyped new one, then stores the new value asynchronously. The reply comes
 * back to stored, which either reports an error or clears the fields and leaves the screen.
 */
#include "settings/ChangePrivatePasswordViewController.h"
#include "common/LocalizedKey.h"
#include "common/Names.h"

#include "common/SecretCheck.h"
#include "foundation/Localized.h"
#include "foundation/NotificationCenter.h"
#include "settings/PasswordForm.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"

using fnd::Localized;

ChangePrivatePasswordViewController::ChangePrivatePasswordViewController(QObject* parent)
    : ui::ViewController(parent) {
    setTurnsDespiteRotationLock(true);
}

QString ChangePrivatePasswordViewController::secretKey() const {
    // Any mode other than PrivateFolder uses the passcode's key.
    return ChangePasswordMode == PrivateFolder ? StoredSecret::privatePassword : StoredSecret::mainPasscode;
}

void ChangePrivatePasswordViewController::loadView() {
    form = new PasswordForm;
    const bool passcode = ChangePasswordMode == Passcode;
    form->heading()->setText(passcode ? QStringLiteral("Change Passcode")
                                      : QStringLiteral("Change Password"));
    txtOldPassWord =
        form->addField(passcode ? QStringLiteral("Current passcode") : QStringLiteral("Current password"));
    txtNewPassword =
        form->addField(passcode ? QStringLiteral("New passcode") : QStringLiteral("New password"));
    txtRePassword = form->addField(QStringLiteral("Type it again"));
    // Return moves focus from the old field to the new one, then to the retyped one; Return in the
    // retyped field submits, as Done does.
    const auto chain = [](ui::TextField* from, ui::TextField* to) {
        from->shouldReturn = [to](ui::TextField* field) {
            field->resignFirstResponder();
            to->becomeFirstResponder();
            return true;
        };
    };
    chain(txtOldPassWord, txtNewPassword);
    chain(txtNewPassword, txtRePassword);
    txtRePassword->shouldReturn = [this](ui::TextField* field) {
        field->resignFirstResponder();
        ChangePassword();
        return true;
    };
    // Retry runs the load again after a failed one.
    form->retryButton()->onTap = [this](ui::Button*) { reloadSecret(); };
    form->setColoredBackground(false);
    setView(form);

    setTitle(key("change_bartitle"));
    auto* done = new ui::BarButtonItem(QStringLiteral("Done"), ui::BarButtonItem::Style::Bordered);
    done->onTap = [this](ui::BarButtonItem*) { ChangePassword(); };
    navigationItem().setRightBarButtonItem(done);
    // Only passcode mode gets a Cancel button, which dismisses the screen.
    if (passcode) {
        auto* cancel = new ui::BarButtonItem(QStringLiteral("Cancel"), ui::BarButtonItem::Style::Bordered);
        cancel->setClosesScreen(true); // Escape too, unless the store is at work
        cancel->onTap = [this](ui::BarButtonItem*) { dismissViewControllerAnimated(true); };
        navigationItem().setLeftBarButtonItem(cancel);
    }
}

void ChangePrivatePasswordViewController::viewWillAppear(bool) {
    if (ChangePasswordMode == Passcode)
        form->setColoredBackground(true);
    // Loads only once: not again when a secret is already held, and not while a load is still
    // running.
    if (!m_loaded && !m_loading)
        reloadSecret();
    txtOldPassWord->becomeFirstResponder();
}

void ChangePrivatePasswordViewController::reloadSecret() {
    // Clearing the old result first makes ChangePassword refuse until this load answers.
    m_loaded.reset();
    m_loading = true;
    form->showProblem(QString(), false);
    StoredSecret::load(secretKey(), this, [this](const StoredSecret::Loaded& loaded) {
        m_loading = false;
        // On failure the error goes to the form and m_loaded stays empty, so submitting does
        // nothing until a later load succeeds.
        if (!loaded.ok()) {
            form->showProblem(loaded.error, true);
            return;
        }
        m_loaded = loaded;
    });
}

bool ChangePrivatePasswordViewController::checkOldPasswordEnterCorrection() {
    // Only the stored secret itself: the recovery code does not change a password.
    const auto verdict = SecretCheck::check(*m_loaded, secretKey(), txtOldPassWord->text(), false);
    if (verdict.match != SecretCheck::Match::Secret) {
        PasswordForm::alert(key("change_fail_alert_title"),
                            SecretCheck::refusal(verdict, key("change_fail_alert_message")),
                            QStringLiteral("Ok"), this);
        return false;
    }
    // Two empty fields are equal and pass, which is how an empty new value reaches the store.
    if (txtNewPassword->text() != txtRePassword->text()) {
        PasswordForm::alert(key("private_fail_alert_title"), key("private_fail_alert_message"),
                            QStringLiteral("Ok"), this);
        return false;
    }
    return true;
}

void ChangePrivatePasswordViewController::ChangePassword() {
    // Refuses while no secret is loaded and while a store is still running, so a second submit
    // during a store does nothing.
    if (!m_loaded || form->isBusy() || !checkOldPasswordEnterCorrection())
        return;
    form->setBusy(*this, true);
    // Whether protection is being turned off is decided now, at submit time, and carried to
    // stored.
    const bool turnedOff = txtNewPassword->text().isEmpty();
    StoredSecret::store(secretKey(), txtNewPassword->text(), this,
                        [this, turnedOff](const QString& error) { stored(error, turnedOff); });
}

void ChangePrivatePasswordViewController::stored(const QString& error, bool turnedOff) {
    form->setBusy(*this, false);
    if (!error.isEmpty()) {
        // On failure the fields keep their text, so the user can submit again.
        form->showProblem(QStringLiteral("The password was not changed. ") + error, false);
        return;
    }
    // On success all three fields are emptied. The private-folder screen then returns to the root
    // of its navigation stack and the passcode screen is dismissed; the success alert follows in
    // both modes.
    for (ui::TextField* field : {txtOldPassWord.data(), txtNewPassword.data(), txtRePassword.data()})
        field->clear();
    if (ChangePasswordMode == PrivateFolder) {
        if (auto* nav = navigationController())
            nav->popToRootViewControllerAnimated(true);
    } else {
        // An empty passcode is no passcode: the Security rows follow at once.
        if (turnedOff)
            fnd::NotificationCenter::defaultCenter().post(Notice::PASSCODECHANGE);
        dismissViewControllerAnimated(true);
    }
    PasswordForm::alert(key("change_alert_title"), key("change_alert_message"), QStringLiteral("ok"), this);
}
