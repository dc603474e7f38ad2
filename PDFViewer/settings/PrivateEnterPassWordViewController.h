#pragma once
#include "ui/ViewController.h"

#include <QPointer>

namespace ui {
class Label;
class TextField;
} // namespace ui

// Asks for a secret: the private-folder password (mode 0), the passcode before it is
// turned off (mode 1), or the passcode of the application lock (mode 2).
class PrivateEnterPassWordViewController : public ui::ViewController {
    Q_OBJECT
  public:
    explicit PrivateEnterPassWordViewController(QObject* parent = nullptr);

    int PrivatePasswordType = 0;
    void setPrivatePasswordType(int type) { PrivatePasswordType = type; }

    bool checkPasswordCorrect() const;
    void CheckPassWord();
    void textFieldDidChange();

    QPointer<ui::TextField> txtPrivateAccessPassword;
    QPointer<ui::Label> lblStatus;

  protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
};
