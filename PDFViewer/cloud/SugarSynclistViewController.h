#pragma once
#include "common/PendingScreen.h"

// The root of the signed-in SugarSync account.
class SugarSynclistViewController : public PendingScreen {
    Q_OBJECT
  public:
    explicit SugarSynclistViewController(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("SugarSync"), parent) {}
};
