#pragma once
#include "common/PendingScreen.h"

// The SugarSync sign-in.
class LoginSugarsyncViewController : public PendingScreen {
    Q_OBJECT
  public:
    explicit LoginSugarsyncViewController(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("SugarSync"), parent) {}
};
