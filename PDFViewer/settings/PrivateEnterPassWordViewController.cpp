/*
 * Asks for a stored secret in one of three modes and acts once it is accepted. On appearing,
 * reloadSecret disables the field and calls StoredSecret::load; secretLoaded keeps the answer in
 * m_loaded only when it can be used, and otherwise offers Try Again. CheckPassWord (Return) and
 * textFieldDidChange (each keystroke, lock mode only) run SecretCheck::check, remember wrong
 * entries so a repeat is not counted twice, and then call refuse or accepted. accepted turns the
 * passcode off, opens the lock, or pushes the private folder, depending on the mode.
 */
#include "settings/PrivateEnterPassWordViewController.h"
#include "common/Names.h"

#include "common/RecoveryCode.h"
#include "common/SecretCheck.h"
#include "common/WrongEntryDelay.h"
#include "foundation/Localized.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "settings/PasswordForm.h"
#include "settings/RecoveryMail.h"
#include "shell/TransferScreens.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"

using fnd::Localized;

PrivateEnterPassWordViewController::PrivateEnterPassWordViewController(QObject* parent)
    : ui::ViewController(parent) {
    setTurnsDespiteRotationLock(true);
}

// Mode 0 reads the private-folder password; modes 1 and 2 both read the main passcode.
QString PrivateEnterPassWordViewController::secretKey() const {
    return PrivatePasswordType == PrivateFolder ? StoredSecret::privatePassword : StoredSecret::mainPasscode;
}

void PrivateEnterPassWordViewController::loadView() {
    form = new PasswordForm;
    const bool passcode = PrivatePasswordType != PrivateFolder;
    form->heading()->setText(passcode ? QStringLiteral("Enter Passcode") : QStringLiteral("Enter Password"));
    lblStatus = form->status();
    if (PrivatePasswordType == PrivateFolder)
        form->showStatus(Localized::string(QStringLiteral("private_lbl_status")));
    txtPrivateAccessPassword = form->addField(QString());
    txtPrivateAccessPassword->shouldReturn = [this](ui::TextField*) {
        CheckPassWord();
        return true;
    };
    txtPrivateAccessPassword->onTextChanged = [this](ui::TextField*) { textFieldDidChange(); };
    form->retryButton()->onTap = [this](ui::Button*) { reloadSecret(); };
    form->recoveryButton()->onTap = [this](ui::Button*) { RecoveryMail::compose(this); };
    setView(form);

    setTitle(Localized::string(QStringLiteral("enter_bartitle")));
    // The application lock gets no back button, so the screen cannot be popped past.
    navigationItem().setHidesBackButton(PrivatePasswordType == ApplicationLock);
    if (PrivatePasswordType == ConfirmPasscodeOff) {
        auto* cancel = new ui::BarButtonItem(QStringLiteral("Cancel"), ui::BarButtonItem::Style::Plain);
        cancel->setClosesScreen(true); // Escape too, unless the store is at work
        cancel->onTap = [this](ui::BarButtonItem*) { dismissViewControllerAnimated(true); };
        navigationItem().setLeftBarButtonItem(cancel);
    }
}

void PrivateEnterPassWordViewController::viewWillAppear(bool) {
    form->setColoredBackground(PrivatePasswordType != PrivateFolder);
    // Reads on the first appearance and again after a failed read, but not while a read is pending
    // or after one succeeded.
    if (!m_loaded && !m_loading)
        reloadSecret();
    txtPrivateAccessPassword->becomeFirstResponder();
}

void PrivateEnterPassWordViewController::viewDidAppear(bool) {
    if (PrivatePasswordType == PrivateFolder)
        form->setColoredBackground(false);
}

void PrivateEnterPassWordViewController::viewWillDisappear(bool) {
    if (PrivatePasswordType == PrivateFolder)
        form->setColoredBackground(false);
}

void PrivateEnterPassWordViewController::reloadSecret() {
    // Clearing m_loaded first makes every check refuse until the new answer arrives; the
    // remembered wrong entries are dropped because they were judged against the earlier read.
    m_loaded.reset();
    m_loading = true;
    m_typedWrong.clear();
    m_codeWrong.clear();
    txtPrivateAccessPassword->clear();
    // The field stays disabled until secretLoaded accepts the answer.
    txtPrivateAccessPassword->setEnabled(false);
    form->showProblem(QString(), false);
    form->showStatus(QStringLiteral("Checking…"));
    StoredSecret::load(secretKey(), this,
                       [this](const StoredSecret::Loaded& loaded) { secretLoaded(loaded); });
}

void PrivateEnterPassWordViewController::secretLoaded(const StoredSecret::Loaded& loaded) {
    m_loading = false;
    // Puts back the normal status in place of "Checking…".
    form->showStatus(PrivatePasswordType == PrivateFolder
                         ? Localized::string(QStringLiteral("private_lbl_status"))
                         : QString());
    // Fail closed: nothing opens while the secret cannot be read. A secret that is gone
    // leaves only the recovery code, where the build has one.
    if (!loaded.ok())
        form->showProblem(loaded.error, true, loaded.missing && RecoveryCode::isAvailable());
    // Goes on only with a readable secret, or with a missing secret and a loaded recovery code;
    // e.g. missing with no code returns here with the field disabled, leaving Try Again and the
    // mail button as the ways on.
    if (!loaded.ok() && !(loaded.missing && loaded.recoveryCode))
        return;
    // From here entries can be checked.
    m_loaded = loaded;
    txtPrivateAccessPassword->setEnabled(true);
    txtPrivateAccessPassword->becomeFirstResponder();
}

bool PrivateEnterPassWordViewController::checkPasswordCorrect() const {
    // Without a read secret or a field, nothing is accepted.
    if (!m_loaded || !txtPrivateAccessPassword)
        return false;
    // A secret that must wait accepts nothing for now.
    StoredSecret::Loaded usable = *m_loaded;
    // Works on a copy, so removing a secret under its wrong-entry wait, or the recovery code under
    // its own, leaves m_loaded whole for when the wait ends.
    if (WrongEntryDelay(secretKey()).secondsToWait() > 0)
        usable.secret.reset();
    if (WrongEntryDelay(StoredSecret::recoveryCode).secondsToWait() > 0)
        usable.recoveryCode.reset();
    return SecretCheck::accepts(usable, txtPrivateAccessPassword->text());
}

void PrivateEnterPassWordViewController::CheckPassWord() {
    // Nothing is checked while the store works or a refusal is still being read.
    if (!m_loaded || form->isBusy() || (m_refusal && m_refusal->isVisible()))
        return;
    // Both flags tell check whether this exact text was already refused, as the secret or as the
    // recovery code, so pressing Return twice is not a second try.
    const QString entry = txtPrivateAccessPassword->text();
    const bool counted = !m_typedWrong.isEmpty() && entry == m_typedWrong;
    const bool codeCounted = !m_codeWrong.isEmpty() && entry == m_codeWrong;
    const auto verdict = SecretCheck::check(*m_loaded, secretKey(), entry, !codeCounted, counted);
    if (verdict.match == SecretCheck::Match::None) {
        // Only what check actually compared is remembered; an entry compared with the secret but
        // not the code sets m_typedWrong alone.
        if (verdict.secretChecked)
            m_typedWrong = entry;
        if (verdict.codeChecked)
            m_codeWrong = entry;
        refuse(SecretCheck::refusal(verdict, Localized::string(QStringLiteral("enter_wrong_alert_message"))));
        return;
    }
    accepted(entry, verdict.match == SecretCheck::Match::RecoveryCode);
}

void PrivateEnterPassWordViewController::refuse(const QString& message) {
    // While a refusal is on screen, no second one is stacked on it.
    if (m_refusal && m_refusal->isVisible())
        return;
    m_refusal = PasswordForm::alert(Localized::string(QStringLiteral("enter_wrong_alert_title")), message,
                                    QStringLiteral("ok"), this);
}

void PrivateEnterPassWordViewController::accepted(const QString& entry, bool byRecoveryCode) {
    // Clears the field and the remembered wrong entries, so the next screen starts clean.
    txtPrivateAccessPassword->clear();
    m_typedWrong.clear();
    m_codeWrong.clear();
    switch (PrivatePasswordType) {
    case ConfirmPasscodeOff:
        // Busy keeps the screen from being left while the empty value is stored; the notice and
        // dismissal follow only a successful store.
        form->setBusy(*this, true);
        StoredSecret::store(StoredSecret::mainPasscode, QString(), this, [this](const QString& error) {
            form->setBusy(*this, false);
            if (!error.isEmpty()) {
                form->showProblem(QStringLiteral("The passcode was not turned off. ") + error, false);
                return;
            }
            fnd::NotificationCenter::defaultCenter().post(Notice::PASSCODECHANGE);
            dismissViewControllerAnimated(true);
        });
        break;
    case ApplicationLock:
        // With the passcode missing, the entry that matched is the recovery code, which then
        // becomes the passcode.
        if (m_loaded->missing)
            unlockWithRecoveryCode(entry);
        else
            dismissViewControllerAnimated(true);
        break;
    default: {
        auto* nav = navigationController();
        // Without a navigation controller nothing is pushed.
        if (!nav)
            return;
        // An accepted recovery code becomes the private-folder password.
        if (byRecoveryCode)
            StoredSecret::store(StoredSecret::privatePassword, entry, nav, [nav](const QString& error) {
                if (!error.isEmpty())
                    PasswordForm::alert(QStringLiteral("Attention!"),
                                        QStringLiteral("The new password was not saved. ") + error,
                                        QStringLiteral("Ok"), nav->topViewController());
            });
        nav->pushViewController(TransferScreens::shared().makeFolderList(fnd::Paths::privateFolder()), true);
        break;
    }
    }
}

void PrivateEnterPassWordViewController::unlockWithRecoveryCode(const QString& code) {
    // The lost passcode is replaced by the code, so the marker and the store agree again.
    form->setBusy(*this, true);
    StoredSecret::store(StoredSecret::mainPasscode, code, this, [this](const QString& error) {
        form->setBusy(*this, false);
        QString told = QStringLiteral("The passcode was not in the keyring any more. The recovery code is "
                                      "your passcode now; you can change it under Settings, Security.");
        // An error replaces the message, so the user learns the code did not become the passcode.
        if (!error.isEmpty())
            told = QStringLiteral("The recovery code could not be kept as your passcode. ") + error;
        // Told once the lock has gone.
        PasswordForm::alert(QStringLiteral("Attention!"), told, QStringLiteral("Ok"), nullptr);
        // The lock closes either way, since the code itself was accepted.
        dismissViewControllerAnimated(true);
    });
}

void PrivateEnterPassWordViewController::textFieldDidChange() {
    // The lock opens at the last right character. An entry as long as the passcode is a try
    // and counts once; the recovery code needs the return key.
    if (PrivatePasswordType != ApplicationLock || !m_loaded || !m_loaded->secret || form->isBusy() ||
        WrongEntryDelay(secretKey()).secondsToWait() > 0)
        return;
    const QString entry = txtPrivateAccessPassword->text();
    // Tries only at the stored length: with a 4-character passcode, the first 3 keystrokes do
    // nothing and the 4th runs the check; text equal to the last wrong try is skipped, so deleting
    // a character and retyping it costs no try.
    if (entry.size() != m_loaded->secret->size() || entry == m_typedWrong)
        return;
    // Passing false keeps the recovery code out of this keystroke check.
    const auto verdict = SecretCheck::check(*m_loaded, secretKey(), entry, false);
    if (verdict.match == SecretCheck::Match::Secret) {
        accepted(entry, false);
        return;
    }
    m_typedWrong = entry;
    // A wrong try is announced only when it started a wait; otherwise the user just types on.
    if (verdict.wait > 0)
        refuse(WrongEntryDelay::waitMessage(verdict.wait));
}
