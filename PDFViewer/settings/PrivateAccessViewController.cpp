/*
 * Sets a secret for the first time from two secure fields on a PasswordForm: Return in the first
 * moves to the second, and Return in the second does what the Done button does. Done refuses a
 * blank first field or a mismatch, then marks the form busy and hands the text to
 * StoredSecret::store. Its callback, stored, ends busy and either shows the error with the typed
 * text kept, or clears the fields and leaves: the passcode mode tells its delegate and dismisses
 * itself, and the private-folder mode pops to the root and confirms with an alert.
 */
#include "settings/PrivateAccessViewController.h"

#include "common/LocalizedKey.h"
#include "common/StoredSecret.h"
#include "foundation/Localized.h"
#include "settings/PasswordForm.h"
#include "settings/PrivateAccessViewDelegate.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"

using fnd::Localized;

PrivateAccessViewController::PrivateAccessViewController(QObject* parent) : ui::ViewController(parent) {
    setTurnsDespiteRotationLock(true);
}

void PrivateAccessViewController::loadView() {
    form = new PasswordForm;
    form->heading()->setText(PasswordLock == Passcode ? QStringLiteral("Set Passcode")
                                                      : QStringLiteral("Set Password"));
    txtPassword = form->addField(PasswordLock == Passcode ? QStringLiteral("New passcode")
                                                          : QStringLiteral("New password"));
    txtRetypePassword = form->addField(QStringLiteral("Type it again"));
    txtPassword->shouldReturn = [this](ui::TextField* field) {
        field->resignFirstResponder();
        txtRetypePassword->becomeFirstResponder();
        return true;
    };
    txtRetypePassword->shouldReturn = [this](ui::TextField* field) {
        field->resignFirstResponder();
        Done();
        return true;
    };
    // Only the passcode mode gets the password-screen colour; the private-folder mode keeps the
    // plain background.
    form->setColoredBackground(PasswordLock == Passcode);
    setView(form);

    setTitle(key("private_bartitle"));
    auto* done = new ui::BarButtonItem(QStringLiteral("Done"), ui::BarButtonItem::Style::Plain);
    done->onTap = [this](ui::BarButtonItem*) { Done(); };
    navigationItem().setRightBarButtonItem(done);
    // Only the presented passcode screen gets Cancel; the private-folder screen is left by its
    // back button.
    if (PasswordLock == Passcode) {
        auto* cancel = new ui::BarButtonItem(QStringLiteral("Cancel"), ui::BarButtonItem::Style::Plain);
        cancel->setClosesScreen(true); // Escape too, unless the store is at work
        cancel->onTap = [this](ui::BarButtonItem*) { dismissViewControllerAnimated(true); };
        navigationItem().setLeftBarButtonItem(cancel);
    }
}

void PrivateAccessViewController::viewWillAppear(bool) {
    // Focus starts in the first field each time the screen appears.
    txtPassword->becomeFirstResponder();
}

bool PrivateAccessViewController::checkPasswordEnterCorrection() const {
    return txtPassword->text() == txtRetypePassword->text();
}

void PrivateAccessViewController::Done() {
    if (form->isBusy())
        return;
    // Only the first field is tested for blank; an empty second field then fails the match check
    // below.
    if (txtPassword->text().isEmpty()) {
        PasswordForm::alert(QStringLiteral("Attention!"), QStringLiteral("You can't leave fields blank."),
                            QStringLiteral("Ok"), this);
        return;
    }
    if (!checkPasswordEnterCorrection()) {
        PasswordForm::alert(key("private_fail_alert_title"), key("private_fail_alert_message"),
                            QStringLiteral("Ok"), this);
        return;
    }
    // Busy is set before the request, so the check at the top turns away a second Done until
    // stored runs.
    form->setBusy(*this, true);
    // Clears a problem left by an earlier failed attempt.
    form->showProblem(QString(), false);
    const QString secret =
        PasswordLock == Passcode ? StoredSecret::mainPasscode : StoredSecret::privatePassword;
    StoredSecret::store(secret, txtPassword->text(), this, [this](const QString& error) { stored(error); });
}

void PrivateAccessViewController::stored(const QString& error) {
    // Busy ends on either outcome, so the bar buttons return even after an error.
    form->setBusy(*this, false);
    if (!error.isEmpty()) {
        // Nothing changed: the fields keep what was typed, so Done can be tapped again.
        form->showProblem(QStringLiteral("Nothing was saved. ") + error, false);
        return;
    }
    txtPassword->clear();
    txtRetypePassword->clear();
    if (PasswordLock == Passcode) {
        if (delegate)
            delegate->didDismissViewController();
        dismissViewControllerAnimated(true);
        return;
    }
    // The alert belongs to the root screen after the pop; without a navigation controller it has
    // no owner screen.
    auto* nav = navigationController();
    if (nav)
        nav->popToRootViewControllerAnimated(true);
    PasswordForm::alert(key("private_success_alert_title"), key("private_success_alert_message"),
                        QStringLiteral("Ok"), nav ? nav->topViewController() : nullptr);
}
