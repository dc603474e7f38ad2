#pragma once
#include <QString>

// One row of the note list.
struct TextFileEntry {
    QString FileName; // path relative to Documents, e.g. "Backup/list.txt"
    QString FileSize; // "Size:12 KB" / "Size:1.5 MB"
    QString FileDate; // medium date, no time
};
