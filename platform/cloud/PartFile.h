#pragma once
#include <QString>
#include <QTemporaryFile>

// The file a download grows in: beside its destination (so the final move never crosses
// file systems), unnamed where the file system allows it (so no listing shows it), removed
// unless committed. Nothing reaches the destination before the whole body is there.
class PartFile {
  public:
    explicit PartFile(const QString& destination);
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // False with a reason when the destination is a folder or its folder cannot be written.
    bool open(QString* error);
    QFile& file() { return m_file; }
    QString destination() const { return m_destination; }
    // Appends `data`; false with the file's reason on a short write.
    bool append(const QByteArray& data, QString* error);
    // Moves the part into place: a folder there is never replaced, an existing file only
    // when `replaceExisting` (in one step).
    bool commit(bool replaceExisting, QString* error);

  private:
    QString m_destination;
    QTemporaryFile m_file;
};
