#pragma once
#include "common/PendingScreen.h"

class RecentFileViewController : public PendingScreen {
    Q_OBJECT
  public:
    explicit RecentFileViewController(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("Recents"), parent) {}
};
