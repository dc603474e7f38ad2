/*
 * A PendingScreen titled "Choose Folder", adding nothing of its own.
 */
#pragma once
#include "shell/PendingScreen.h"

class PasteViewController : public PendingScreen {
    Q_OBJECT
public:
    explicit PasteViewController(QObject* parent = nullptr) : PendingScreen(QStringLiteral("Choose Folder"), parent) {}
};
