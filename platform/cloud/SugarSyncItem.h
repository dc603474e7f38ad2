#pragma once
#include <QString>
#include <QUrl>

// One entry of a SugarSync folder listing: a file or a folder (or another collection).
struct SugarSyncItem {
    QString displayName;
    QUrl ref;
    QUrl contents;   // folders and collections
    qint64 size = 0; // files
    QUrl fileData;   // files
    QString lastModified;
    bool presentOnServer = true;

    // A file is an item whose reference address has "file" as its first path segment.
    static bool isFileRef(const QUrl& ref) {
        return ref.path().split(QLatin1Char('/'), Qt::SkipEmptyParts).value(0) == QLatin1String("file");
    }
    bool isFile() const { return isFileRef(ref); }
};

// What the service tells of the signed-in user.
struct SugarSyncUser {
    QString username;
    QString nickname;
    QUrl magicBriefcase;
    QUrl syncfolders;
    QUrl workspaces;
    qint64 quotaLimit = 0, quotaUsage = 0;
};
