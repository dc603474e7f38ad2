#pragma once
#include "archive/ArchiveResult.h"

#include <QString>
#include <vector>

namespace arc {

class ExtractionFolder;

// Reads a zip archive and extracts its entries below a folder, one chunk at a time.
class ZipReader {
  public:
    ZipReader() = default;
    ~ZipReader() { close(); }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool open(const QString& archivePath);
    bool isOpen() const { return m_zip != nullptr; }
    void close();
    const QString& errorString() const { return m_error; }

    struct Entry {
        QString name; // as stored, decoded
        qint64 size = 0;
        bool folder = false;
        bool link = false;
        bool encrypted = false;
    };
    QList<Entry> entries();

    // Writes every entry below `folder` (made when missing). Names are confined to the folder;
    // links and encrypted entries are skipped; a damaged entry is left out and the rest still
    // extracted. Each file is written beside its target and moved into place when complete,
    // replacing an existing file only when `overwrite` is set.
    ArchiveResult extractAll(const QString& folder, bool overwrite = true,
                             const ArchiveProgress& progress = {});

  private:
    struct Current;
    bool readCurrent(Current& current);
    void extractCurrent(const Current& current, ExtractionFolder& folder, bool overwrite,
                        ArchiveResult& result, qint64& done, qint64 total, const ArchiveProgress& progress);

    void* m_zip = nullptr;
    QString m_name;
    QString m_error;
    int m_fd = -1;
    quint64 m_prefix = 0; // bytes in front of the archive proper
    std::vector<char> m_in;
    std::vector<char> m_out;
};

} // namespace arc
