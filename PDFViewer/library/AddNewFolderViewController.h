/*
 * A PendingScreen titled "New Folder" that also holds a path, docPath, for its opener.
 */
#pragma once
#include "shell/PendingScreen.h"

class AddNewFolderViewController : public PendingScreen {
    Q_OBJECT
public:
    explicit AddNewFolderViewController(QObject* parent = nullptr) : PendingScreen(QStringLiteral("New Folder"), parent) {}
    QString docPath;
};
