#pragma once
#include <QByteArray>
#include <QString>
#include <ctime>

namespace arc {

// A file written under a temporary name beside its target and moved into place only when
// complete, so a failed write never destroys what was there. Discarded unless committed.
// When allowed and no item has the target's name, the file is created there directly
// (exclusively, so nothing is replaced) and removed again if it is discarded.
class StagedFile {
  public:
    explicit StagedFile(const QString& target) : m_target(target) {}
    ~StagedFile() { discard(); }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    enum class Place { Beside, DirectWhenFree };
    bool open(QString* error, Place place = Place::Beside);
    bool write(const char* data, qint64 size, QString* error);
    qint64 size() const { return m_size; }
    void setModificationTime(std::time_t seconds) { m_mtime = seconds; }
    const QString& tempPath() const { return m_tempPath; }

    enum class Existing { Replace, Keep };
    // Moves the file into place; with Keep an existing target makes it fail.
    bool commit(Existing existing, QString* error);
    void discard();

  private:
    QString m_target;
    QString m_tempPath;
    int m_fd = -1;
    bool m_direct = false;
    qint64 m_size = 0;
    std::time_t m_mtime = 0;
};

} // namespace arc
