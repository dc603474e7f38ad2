#pragma once
#include "common/PendingScreen.h"

// One folder of the signed-in Box account.
class BoxBrowserTableViewController : public PendingScreen {
    Q_OBJECT
  public:
    explicit BoxBrowserTableViewController(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("Box"), parent) {}
};
