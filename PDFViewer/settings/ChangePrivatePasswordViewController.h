#pragma once
#include "common/StoredSecret.h"
#include "ui/ViewController.h"

#include <QPointer>

class PasswordForm;
namespace ui {
class TextField;
}

// Changes a secret: the application passcode (mode 0, presented) or the private-folder
// password (mode 1, pushed). The old value must be the stored one (the recovery code does
// not count); an empty new value turns that protection off.
class ChangePrivatePasswordViewController : public ui::ViewController {
    Q_OBJECT
  public:
    enum Mode { Passcode = 0, PrivateFolder = 1 };
    explicit ChangePrivatePasswordViewController(QObject* parent = nullptr);

    int ChangePasswordMode = Passcode;
    QPointer<ui::TextField> txtOldPassWord;
    QPointer<ui::TextField> txtNewPassword;
    QPointer<ui::TextField> txtRePassword;
    QPointer<PasswordForm> form;

    void ChangePassword();
    bool checkOldPasswordEnterCorrection();
    bool isReady() const { return m_loaded.has_value(); }
    void reloadSecret();

  protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

  private:
    QString secretKey() const;
    void stored(const QString& error, bool turnedOff);

    std::optional<StoredSecret::Loaded> m_loaded;
    bool m_loading = false;
};
