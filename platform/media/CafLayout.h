#pragma once
#include <QtGlobal>

namespace media {

// Fixed facts of the CAF container as we write and read it. All numbers in the
// file are big-endian.
namespace caf {

constexpr quint32 fourCC(const char (&s)[5]) {
    return (quint32(quint8(s[0])) << 24) | (quint32(quint8(s[1])) << 16) | (quint32(quint8(s[2])) << 8) |
           quint32(quint8(s[3]));
}

constexpr quint32 kFileType = fourCC("caff");
constexpr quint32 kDescChunk = fourCC("desc");
constexpr quint32 kDataChunk = fourCC("data");
constexpr quint32 kPacketTableChunk = fourCC("pakt");
constexpr quint32 kFreeChunk = fourCC("free");
constexpr quint32 kIma4Format = fourCC("ima4");

constexpr int kFileHeaderSize = 8;
constexpr int kChunkHeaderSize = 12;
constexpr int kDescSize = 32;
constexpr int kPacketTableHeaderSize = 24;
constexpr int kEditCountSize = 4;

} // namespace caf
} // namespace media
