#pragma once
#include "common/PendingScreen.h"

class ChangePrivatePasswordViewController : public PendingScreen {
    Q_OBJECT
  public:
    explicit ChangePrivatePasswordViewController(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("Change Password"), parent) {}
    // 0 the application passcode, 1 the private-folder password.
    int ChangePasswordMode = 0;
};
