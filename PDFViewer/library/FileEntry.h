#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// One row of a folder listing. Folders carry "count", files "filesize" and "extension".
struct FileEntry {
    QString filename;
    QDateTime moddate;
    std::optional<QString> count;
    std::optional<QString> filesize;
    std::optional<QString> extension;

    bool isFolder() const { return count.has_value(); }
};
