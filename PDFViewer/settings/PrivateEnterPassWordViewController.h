#pragma once
#include "common/StoredSecret.h"
#include "ui/ViewController.h"

#include <QPointer>

class PasswordForm;
namespace ui {
class AlertView;
class Label;
class TextField;
} // namespace ui

// Asks for a secret: the private-folder password (mode 0), the passcode before it is
// turned off (mode 1), or the passcode of the application lock (mode 2). The stored
// secret is read from the credential store when the screen appears; until it answers,
// and whenever it cannot, nothing is accepted and the screen says why. A secret gone
// from the store leaves the recovery code as the way back, where the build has one.
class PrivateEnterPassWordViewController : public ui::ViewController {
    Q_OBJECT
  public:
    enum Type { PrivateFolder = 0, ConfirmPasscodeOff = 1, ApplicationLock = 2 };
    explicit PrivateEnterPassWordViewController(QObject* parent = nullptr);

    int PrivatePasswordType = PrivateFolder;
    void setPrivatePasswordType(int type) { PrivatePasswordType = type; }

    bool checkPasswordCorrect() const;
    void CheckPassWord();
    void textFieldDidChange();

    // The stored secret has been read and entries can be checked.
    bool isReady() const { return m_loaded.has_value(); }
    // Reads the stored secret again (the "Try Again" button).
    void reloadSecret();

    QPointer<ui::TextField> txtPrivateAccessPassword;
    QPointer<ui::Label> lblStatus;
    QPointer<PasswordForm> form;

  protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

  private:
    QString secretKey() const;
    void secretLoaded(const StoredSecret::Loaded& loaded);
    void accepted(const QString& entry, bool byRecoveryCode);
    void unlockWithRecoveryCode(const QString& code);
    void refuse(const QString& message);

    std::optional<StoredSecret::Loaded> m_loaded;
    bool m_loading = false;
    // The entry last counted as a wrong try of the secret, and of the recovery code: the
    // same text again (Return after typing, Return twice) is no new try of either.
    QString m_typedWrong;
    QString m_codeWrong;
    QPointer<ui::AlertView> m_refusal;
};
