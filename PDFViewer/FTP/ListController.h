#pragma once
#include "common/PendingScreen.h"

// The FTP browser, opened on the server address the options screen stored.
class ListController : public PendingScreen {
    Q_OBJECT
  public:
    explicit ListController(QObject* parent = nullptr) : PendingScreen(QStringLiteral("FTP"), parent) {}
    QString strUrl;
};
