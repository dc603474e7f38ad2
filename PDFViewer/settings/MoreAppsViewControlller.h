#pragma once
#include "common/PendingScreen.h"

class MoreAppsViewControlller : public PendingScreen {
    Q_OBJECT
  public:
    explicit MoreAppsViewControlller(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("More Apps"), parent) {}
};
