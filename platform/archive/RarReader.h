#pragma once
#include "archive/ArchiveResult.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace arc {

// Reads RAR archives of the classic format (versions 1.5 to 4.x). Newer RAR archives and
// anything else are refused when opened.
class RarReader {
  public:
    bool open(const QString& archivePath);
    void close() { m_path.clear(); }
    bool isOpen() const { return !m_path.isEmpty(); }
    const QString& errorString() const { return m_error; }

    struct Entry {
        QString name; // "/" between folder levels
        qint64 size = 0;
        bool folder = false;
        bool link = false;
        bool encrypted = false;
        QString problem; // why the name could not be read, when it is empty
    };
    // Every entry in archive order; empty when the archive cannot be read.
    QList<Entry> entries();
    QStringList entryNames();

    // Extracts below `destination`: first every folder the entry names need, then each file in
    // archive order, streamed and moved into place when complete (replacing a file there).
    // Unsafe names, links and encrypted entries are skipped; empty entries write nothing; an
    // entry whose name cannot be read is a failed entry with its reason.
    // An error ends the work and keeps what was written.
    ArchiveResult extractAll(const QString& destination, const ArchiveProgress& progress = {});

    // Makes the folder beside the archive named after it without its extension, made unique
    // ("x 1", "x 2"…), at once (so it stays, empty, when the archive cannot be read), and
    // extracts into it.
    static ArchiveResult extractBeside(const QString& archivePath, QString* createdFolder = nullptr,
                                       const ArchiveProgress& progress = {});

  private:
    QString m_path;
    QString m_error;
};

} // namespace arc
