#pragma once
#include "archive/ArchiveResult.h"
#include "archive/StagedFile.h"

#include <QString>
#include <memory>
#include <sys/types.h>
#include <vector>

namespace arc {

// Writes a zip archive entry by entry, streaming each file through deflate at the default
// level. The archive is built beside its path and appears there only on a successful close.
class ZipWriter {
  public:
    ZipWriter();
    ~ZipWriter(); // an archive that was not closed is thrown away
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // With Replace an existing file at the path is replaced on close; with Keep close fails.
    bool create(const QString& archivePath, StagedFile::Existing existing = StagedFile::Existing::Replace);

    enum class Added { Yes, Unreadable, Failed };
    // Adds the regular file at filePath under entryName ("a/b.txt"), with its modification time.
    // Unreadable: nothing was written (a link, a missing or unreadable file) and the archive
    // stays sound. Failed: the archive cannot be finished.
    Added addFile(const QString& filePath, const QString& entryName);

    bool close();
    void discard();

    // Reports bytes read from added files against an expected total.
    void setProgress(ArchiveProgress progress, qint64 total) {
        m_progress = std::move(progress);
        m_total = total;
    }
    bool cancelled() const { return m_cancelled; }
    const QString& errorString() const { return m_error; }

  private:
    bool fail(const QString& text);

    std::unique_ptr<StagedFile> m_file;
    void* m_zip = nullptr;
    StagedFile::Existing m_existing = StagedFile::Existing::Replace;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    std::vector<char> m_buffer;
    ArchiveProgress m_progress;
    qint64 m_total = 0;
    qint64 m_done = 0;
    bool m_cancelled = false;
    QString m_error;
};

} // namespace arc
