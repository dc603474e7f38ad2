#pragma once
#include <QString>
#include <QTemporaryFile>
#include <memory>

// Where a download's bytes gather: a hidden temporary file beside the target, so the
// final move never crosses file systems. The target is replaced only by a complete
// file, and a folder there never; what is left behind is removed with this object.
class StagedDownload {
  public:
    // Empty on success, else why the target cannot be written.
    QString open(const QString& destination);
    bool isOpen() const { return m_temp && m_temp->isOpen(); }
    QFile& file() { return *m_temp; }
    QString destination() const { return m_destination; }
    // Puts the bytes in place of the target; empty on success, else why not.
    QString commit();

  private:
    QString m_destination;
    std::unique_ptr<QTemporaryFile> m_temp;
};
