#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// One row of a folder listing. Folders carry "count", files "filesize", "extension" and bytes.
struct FileEntry {
    QString filename;
    QDateTime moddate;
    std::optional<QString> count;
    std::optional<QString> filesize;
    std::optional<QString> extension;
    // A file's size in bytes: the size sort compares this, never the text.
    qint64 bytes = 0;

    bool isFolder() const { return count.has_value(); }
};

// Rows are moved as plain memory when a list grows: no member points into the record.
Q_DECLARE_TYPEINFO(FileEntry, Q_RELOCATABLE_TYPE);
