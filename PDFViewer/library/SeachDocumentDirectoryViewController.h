/*
 * Gives the screen only the title "Search"; all of its behaviour comes from PendingScreen.
 */
#pragma once
#include "common/PendingScreen.h"

class SeachDocumentDirectoryViewController : public PendingScreen {
    Q_OBJECT
  public:
    explicit SeachDocumentDirectoryViewController(QObject* parent = nullptr)
        : PendingScreen(QStringLiteral("Search"), parent) {}
};
