#include "settings/PrivateEnterPassWordViewController.h"
#include "common/Names.h"

#include "common/SecretCheck.h"
#include "common/WrongEntryDelay.h"
#include "foundation/Localized.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "settings/PasswordForm.h"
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
    setView(form);

    setTitle(Localized::string(QStringLiteral("enter_bartitle")));
    navigationItem().setHidesBackButton(PrivatePasswordType == ApplicationLock);
    if (PrivatePasswordType == ConfirmPasscodeOff) {
        auto* cancel = new ui::BarButtonItem(QStringLiteral("Cancel"), ui::BarButtonItem::Style::Plain);
        cancel->onTap = [this](ui::BarButtonItem*) { dismissViewControllerAnimated(true); };
        navigationItem().setLeftBarButtonItem(cancel);
    }
}

void PrivateEnterPassWordViewController::viewWillAppear(bool) {
    form->setColoredBackground(PrivatePasswordType != PrivateFolder);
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
    m_loaded.reset();
    m_loading = true;
    txtPrivateAccessPassword->clear();
    txtPrivateAccessPassword->setEnabled(false);
    form->showProblem(QString(), false);
    form->showStatus(QStringLiteral("Checking…"));
    StoredSecret::load(secretKey(), this, [this](const StoredSecret::Loaded& loaded) {
        m_loading = false;
        form->showStatus(PrivatePasswordType == PrivateFolder
                             ? Localized::string(QStringLiteral("private_lbl_status"))
                             : QString());
        if (!loaded.ok()) {
            // Fail closed: nothing opens while the secret cannot be read.
            form->showProblem(loaded.error, true);
            return;
        }
        m_loaded = loaded;
        txtPrivateAccessPassword->setEnabled(true);
        txtPrivateAccessPassword->becomeFirstResponder();
    });
}

bool PrivateEnterPassWordViewController::checkPasswordCorrect() const {
    if (!m_loaded || !txtPrivateAccessPassword)
        return false;
    return WrongEntryDelay::secondsToWait() <= 0 &&
           SecretCheck::accepts(*m_loaded, txtPrivateAccessPassword->text());
}

void PrivateEnterPassWordViewController::CheckPassWord() {
    if (!m_loaded || m_busy)
        return; // the screen already says why nothing can be checked
    if (WrongEntryDelay::secondsToWait() > 0) {
        showWrongEntry(WrongEntryDelay::waitMessage());
        return;
    }
    const QString entry = txtPrivateAccessPassword->text();
    const auto match = SecretCheck::match(*m_loaded, entry);
    if (match == SecretCheck::Match::None) {
        WrongEntryDelay::recordWrongEntry();
        showWrongEntry(Localized::string(QStringLiteral("enter_wrong_alert_message")));
        return;
    }
    WrongEntryDelay::recordRightEntry();
    accepted(entry, match == SecretCheck::Match::RecoveryCode);
}

void PrivateEnterPassWordViewController::showWrongEntry(const QString& message) {
    PasswordForm::alert(Localized::string(QStringLiteral("enter_wrong_alert_title")), message,
                        QStringLiteral("ok"));
}

void PrivateEnterPassWordViewController::accepted(const QString& entry, bool byRecoveryCode) {
    txtPrivateAccessPassword->clear();
    switch (PrivatePasswordType) {
    case ConfirmPasscodeOff:
        m_busy = true;
        StoredSecret::store(StoredSecret::mainPasscode, QString(), this, [this](const QString& error) {
            m_busy = false;
            if (!error.isEmpty()) {
                form->showProblem(QStringLiteral("The passcode was not turned off. ") + error, false);
                return;
            }
            fnd::NotificationCenter::defaultCenter().post(Notice::PASSCODECHANGE);
            dismissViewControllerAnimated(true);
        });
        break;
    case ApplicationLock:
        dismissViewControllerAnimated(true);
        break;
    default: {
        auto* nav = navigationController();
        if (!nav)
            return;
        // An accepted recovery code becomes the private-folder password.
        if (byRecoveryCode)
            StoredSecret::store(StoredSecret::privatePassword, entry, nav, [](const QString& error) {
                if (!error.isEmpty())
                    PasswordForm::alert(QStringLiteral("Attention!"),
                                        QStringLiteral("The new password was not saved. ") + error,
                                        QStringLiteral("Ok"));
            });
        nav->pushViewController(TransferScreens::shared().makeFolderList(fnd::Paths::privateFolder()), true);
        break;
    }
    }
}

void PrivateEnterPassWordViewController::textFieldDidChange() {
    // The lock opens at the last right character; the recovery code needs the return
    // key, where wrong tries are counted.
    if (PrivatePasswordType != ApplicationLock || !m_loaded || m_busy || WrongEntryDelay::secondsToWait() > 0)
        return;
    if (SecretCheck::match(*m_loaded, txtPrivateAccessPassword->text(), false) ==
        SecretCheck::Match::Secret) {
        WrongEntryDelay::recordRightEntry();
        accepted(txtPrivateAccessPassword->text(), false);
    }
}
