/*
 * Writes small RAR archives with stored entries for tests. The constructor opens the file and
 * writes the signature and a main header. Each add call appends a file header, built by
 * writeFileHeader and framed by writeBlock, followed by the raw data. finish() appends the end
 * block and closes the file. Every write is folded into m_ok, so after the first failure later
 * writes are skipped and finish() returns false.
 */
#include "support/RarV4Writer.h"

#include <QtEndian>
#include <zlib.h>

namespace {
constexpr quint8 kMainHeader = 0x73;
constexpr quint8 kFileHeader = 0x74;
constexpr quint8 kEndOfArchive = 0x7b;
constexpr quint16 kLongBlock = 0x8000; // a data area follows the header
constexpr quint16 kUnicodeName = 0x0200;
constexpr quint16 kFolder = 0x00e0;
constexpr quint8 kStored = 0x30;
constexpr quint8 kVersion29 = 29;
constexpr quint32 kDosTime =
    (quint32(2024 - 1980) << 25) | (5u << 21) | (17u << 16) | (9u << 11) | (30u << 5);

// Appends the value's bytes in little-endian order, as every header field needs.
template <typename T> void put(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// The standard CRC-32 from zlib, started from the initial value that crc32(0, Z_NULL, 0) returns.
quint32 crc32Of(const QByteArray& data) {
    return quint32(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

// One byte of 0x80 or above makes the name non-ASCII, which turns on the Unicode-name flag in
// writeFileHeader.
bool isAscii(const QByteArray& name) {
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}
} // namespace

RarV4Writer::RarV4Writer(const QString& path) : m_file(path) {
    m_ok = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    m_ok = m_ok && m_file.write(QByteArray::fromHex("526172211a0700")) == 7;
    QByteArray body;
    put<quint16>(body, 0); // reserved
    put<quint32>(body, 0); // reserved
    // The main header body is 6 reserved zero bytes, so its header size is 13.
    writeBlock(kMainHeader, 0, body);
}

void RarV4Writer::writeBlock(quint8 type, quint16 flags, const QByteArray& body) {
    // The header checksum covers everything from the type on: type, flags, size, body.
    QByteArray covered;
    put<quint8>(covered, type);
    put<quint16>(covered, flags);
    // The size counts the CRC (2), type (1), flags (2), size (2) and the body. For example, a
    // 6-byte body gives 13.
    put<quint16>(covered, quint16(2 + 1 + 2 + 2 + body.size()));
    covered += body;
    QByteArray block;
    // Only the low 16 bits of the CRC-32 are stored.
    put<quint16>(block, quint16(crc32Of(covered) & 0xffff));
    block += covered;
    m_ok = m_ok && m_file.write(block) == block.size();
}

void RarV4Writer::writeFileHeader(const QByteArray& name, quint16 flags, quint32 size, quint32 crc,
                                  quint32 attributes) {
    QByteArray body;
    // Entries are stored uncompressed, so the packed and unpacked sizes are the same.
    put<quint32>(body, size); // packed size
    put<quint32>(body, size); // unpacked size
    put<quint8>(body, Unix);
    put<quint32>(body, crc);
    put<quint32>(body, kDosTime);
    put<quint8>(body, kVersion29);
    put<quint8>(body, kStored);
    put<quint16>(body, quint16(name.size()));
    put<quint32>(body, attributes);
    body += name;
    // The data-follows flag is always set, and the Unicode flag is added only for non-ASCII names.
    // A 25-byte fixed body plus the name "a.txt" gives a 30-byte body and a 37-byte header.
    writeBlock(kFileHeader, quint16(flags | kLongBlock | (isAscii(name) ? 0 : kUnicodeName)), body);
}

void RarV4Writer::addFile(const QByteArray& name, const QByteArray& data, bool encrypted) {
    writeFileHeader(name, encrypted ? kEncrypted : 0, quint32(data.size()), crc32Of(data), 0100644);
    m_ok = m_ok && m_file.write(data) == data.size();
}

// Reads the source twice in 1 MiB chunks: first for the CRC, because the header that holds it
// precedes the data, and then to copy the data. An unopenable source sets m_ok to false.
bool RarV4Writer::addFileFromDisk(const QByteArray& name, const QString& source) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return m_ok = false;
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty())
        crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size()));
    writeFileHeader(name, 0, quint32(in.size()), quint32(crc), 0100644);
    in.seek(0);
    while (m_ok && !(chunk = in.read(1 << 20)).isEmpty())
        m_ok = m_file.write(chunk) == chunk.size();
    return m_ok;
}

void RarV4Writer::addFolder(const QByteArray& name) {
    // A folder has no data, so its size and CRC are both 0.
    writeFileHeader(name, kFolder, 0, 0, 040755);
}

// The link target is stored as the entry's data, with its own size and CRC.
void RarV4Writer::addSymlink(const QByteArray& name, const QByteArray& target) {
    writeFileHeader(name, 0, quint32(target.size()), crc32Of(target), 0120777);
    m_ok = m_ok && m_file.write(target) == target.size();
}

bool RarV4Writer::finish() {
    writeBlock(kEndOfArchive, 0x4000, {});
    m_file.close();
    // True only when every write succeeded and closing left no file error.
    return m_ok && m_file.error() == QFileDevice::NoError;
}

QByteArray rar5Archive() {
    // The signature is followed by 64 filler bytes and no real blocks.
    return QByteArray::fromHex("526172211a070100") + QByteArray(64, '\x5a');
}
