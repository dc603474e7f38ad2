#pragma once
#include "common/PendingScreen.h"

class FTPSettingViewController : public PendingScreen {
    Q_OBJECT
  public:
    explicit FTPSettingViewController(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("FTP Settings"), parent) {}
};
