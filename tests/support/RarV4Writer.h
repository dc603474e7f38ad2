#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

// Test fixture: writes RAR archives of the classic format (1.5–4.x) with stored entries only.
class RarV4Writer {
  public:
    // Host systems that decide how `attributes` is read.
    enum Host : quint8 { Windows = 2, Unix = 3 };

    explicit RarV4Writer(const QString& path);

    // Names are written as given; a non-ASCII name is marked as UTF-8.
    void addFile(const QByteArray& name, const QByteArray& data, bool encrypted = false);
    // Streams a file from disk (two reads: the checksum comes before the data).
    bool addFileFromDisk(const QByteArray& name, const QString& source);
    void addFolder(const QByteArray& name);
    void addSymlink(const QByteArray& name, const QByteArray& target);
    // Writes the end-of-archive block; false when any write failed.
    bool finish();

    static constexpr quint16 kEncrypted = 0x0004;

  private:
    void writeFileHeader(const QByteArray& name, quint16 flags, quint32 size, quint32 crc,
                         quint32 attributes);
    void writeBlock(quint8 type, quint16 flags, const QByteArray& body);

    QFile m_file;
    bool m_ok = true;
};

// The first bytes of a RAR 5 archive followed by filler, which a classic reader must refuse.
QByteArray rar5Archive();
