#pragma once
#include "common/PendingScreen.h"

class PrivateAccessViewController : public PendingScreen {
    Q_OBJECT
  public:
    explicit PrivateAccessViewController(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("Set Password"), parent) {}
};
