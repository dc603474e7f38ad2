#pragma once
#include <QFile>
#include <QIODevice>

// A window of a file as a read-only device, so a chunk of a large file streams
// into a request without a copy.
class FileSlice : public QIODevice {
  public:
    FileSlice(const QString& path, qint64 offset, qint64 length);

    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }
    bool seek(qint64 pos) override;

  protected:
    qint64 readData(char* data, qint64 max) override;
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QFile m_file;
    qint64 m_offset, m_length;
};
