#pragma once
#include "common/PendingScreen.h"

class TextFileListViewController : public PendingScreen {
    Q_OBJECT
  public:
    explicit TextFileListViewController(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("Text Notes"), parent) {}
};
