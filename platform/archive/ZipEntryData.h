#pragma once
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

namespace arc {

// Where one zip entry's data lies and how it is packed, read from its central directory
// record with the 64-bit extension applied.
struct ZipEntryLocation {
    quint16 method = 0;
    quint32 crc = 0;
    quint64 compressedSize = 0;
    quint64 uncompressedSize = 0;
    quint64 localHeaderOffset = 0;
};

// Reads entry data straight from the archive file: stored or deflated, streamed in chunks,
// checked against the recorded size and CRC-32.
class ZipEntryData {
  public:
    // Bytes in front of the archive itself (a self-extracting program): the offsets recorded
    // inside count from the archive's start, so every one of them is shifted by this much.
    static quint64 prefixLength(int fd);
    // `prefix` is added to the record's offset and to the local header offset it holds.
    static std::optional<ZipEntryLocation> locate(int fd, quint64 centralRecordOffset, quint64 prefix = 0);

    enum class Outcome { Ok, Damaged, UnknownMethod, Stopped };
    // Hands each piece to `sink`; a false answer stops with Stopped.
    static Outcome read(int fd, const ZipEntryLocation& where, std::vector<char>& in, std::vector<char>& out,
                        const std::function<bool(const char*, size_t)>& sink);
};

} // namespace arc
