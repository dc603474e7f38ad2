#pragma once
#include "ui/ViewController.h"

#include <QPointer>

class PasswordForm;
class PrivateAccessViewDelegate;
namespace ui {
class TextField;
}

// Sets a secret for the first time from two fields: the private-folder password (mode 0,
// pushed) or the application passcode (mode 1, presented, its delegate told).
class PrivateAccessViewController : public ui::ViewController {
    Q_OBJECT
  public:
    enum Mode { PrivateFolder = 0, Passcode = 1 };
    explicit PrivateAccessViewController(QObject* parent = nullptr);

    int PasswordLock = PrivateFolder;
    QPointer<ui::TextField> txtPassword;
    QPointer<ui::TextField> txtRetypePassword;
    PrivateAccessViewDelegate* delegate = nullptr;
    QPointer<PasswordForm> form;

    void Done();
    bool checkPasswordEnterCorrection() const;

  protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

  private:
    void stored(const QString& error);
};
