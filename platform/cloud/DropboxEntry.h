#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

// One item of the linked Dropbox: a file, or a folder with (when listed) its contents.
struct DropboxEntry {
    QString path; // as the service shows it, "/" for the root
    bool isDirectory = false;
    QList<DropboxEntry> contents;
    QDateTime lastModified;
    qint64 totalBytes = 0;
    QString rev;
    QString filename() const { return path.section(QLatin1Char('/'), -1); }
};

// Why a Dropbox request failed, in words for the user; never carries a token or an address.
struct DropboxError {
    QString message;
    int status = 0;             // HTTP status, 0 when no answer came
    QString tag;                // the service's error tag, when it gave one
    bool authorization = false; // the account has to be linked again
    QString description() const { return message; }
};
