#pragma once
#include "common/PendingScreen.h"

// The queue of downloads started from links.
class FileDownloadingViewController : public PendingScreen {
    Q_OBJECT
  public:
    explicit FileDownloadingViewController(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("Downloads"), parent) {}
};
