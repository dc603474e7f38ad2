#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

// One item of the signed-in Box account: a file, or a folder with (when listed) its entries.
struct BoxEntry {
    QString id; // "0" is the root folder
    QString name;
    bool isFolder = false;
    QDateTime updated;
    qint64 size = 0;    // of a file, in bytes
    int fileCount = -1; // of a folder, when known
    QList<BoxEntry> entries;
};
