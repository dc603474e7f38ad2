#pragma once
#include "common/PendingScreen.h"

// The FTP upload browser: picks the server folder the selected files go to.
class PastelistViewController : public PendingScreen {
    Q_OBJECT
  public:
    explicit PastelistViewController(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("FTP Upload"), parent) {}
    QString strUrl;
};
