/*
 * Finds where a zip entry's bytes lie and streams them out, reading the archive by absolute
 * offsets with pread, so no shared file position is involved. prefixLength scans the end of the
 * file for the end-of-central-directory record, and its 64-bit form, to work out how many bytes
 * come before the archive. locate reads one central directory record, applies the 64-bit extension
 * and shifts the local header offset by that prefix. read then goes from the local header to the
 * data and copies or inflates it into a sink, keeping a running size and CRC-32 to check at the
 * end.
 */
#include "archive/ZipEntryData.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <unistd.h>
#include <zlib.h>

namespace arc {
namespace {
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kLocalSignature = 0x04034b50;
constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kEnd64Signature = 0x06064b50;
constexpr quint16 kZip64Extra = 0x0001;
constexpr quint32 kMax32 = 0xffffffff;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;

// Reads exactly `size` bytes or fails. End of file (pread returning 0) counts as failure, so a
// truncated archive is reported rather than read short.
bool readAt(int fd, void* buffer, size_t size, quint64 offset) {
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = pread(fd, p, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
        offset += quint64(n);
    }
    return true;
}

template <typename T> T le(const unsigned char* p) {
    return qFromLittleEndian<T>(p);
}

// Deflate streams are inflated with the zlib state released on every path.
class Inflater {
  public:
    // Negative window bits select raw deflate with no zlib header or trailer, the form zip entries
    // use. m_ok makes the destructor end only a stream that was actually initialised.
    Inflater() { m_ok = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    bool ok() const { return m_ok; }
    z_stream& stream() { return m_stream; }

  private:
    z_stream m_stream{};
    bool m_ok = false;
};
} // namespace

quint64 ZipEntryData::prefixLength(int fd) {
    // 22 bytes is the end record with an empty comment, so a smaller file cannot hold one. Every
    // failure in this function returns 0, the same as having no prefix.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 22)
        return 0;
    // The end record is within the last 64 KiB + 22 bytes (its comment is at most 64 KiB).
    const quint64 tailSize = quint64(std::min<off_t>(size, 0xffff + 22));
    const quint64 tailStart = quint64(size) - tailSize;
    std::vector<unsigned char> tail(tailSize);
    if (!readAt(fd, tail.data(), tail.size(), tailStart))
        return 0;
    // Scans backwards from the last position where a whole record fits, so the signature nearest
    // the end of the file is taken first.
    for (qint64 at = qint64(tailSize) - 22; at >= 0; --at) {
        const unsigned char* end = &tail[size_t(at)];
        if (le<quint32>(end) != kEndSignature)
            continue;
        const quint64 endPosition = tailStart + quint64(at);
        // Offsets 12 and 16 of the end record hold the directory's size and its offset counted
        // from the archive's start.
        quint64 directorySize = le<quint32>(end + 12), directoryOffset = le<quint32>(end + 16);
        quint64 recordPosition = endPosition;
        if (directorySize == kMax32 || directoryOffset == kMax32) {
            // The 64-bit end record lies just before its 20-byte locator.
            unsigned char record[56];
            if (endPosition < 20 + sizeof record ||
                !readAt(fd, record, sizeof record, endPosition - 20 - sizeof record) ||
                le<quint32>(record) != kEnd64Signature)
                return 0;
            recordPosition = endPosition - 20 - sizeof record;
            // Offsets 40 and 48 of the 64-bit record hold the directory's size and offset.
            directorySize = le<quint64>(record + 40);
            directoryOffset = le<quint64>(record + 48);
        }
        // The directory must end at or before the record that describes it. The second test is
        // written as a subtraction, so it cannot overflow.
        if (directoryOffset > recordPosition || directorySize > recordPosition - directoryOffset)
            return 0;
        // The directory really ends where the record starts, so the gap between its recorded start
        // and its actual start is the prefix. Example: directory recorded at 5000 with size 300,
        // end record found at 6300, so 6300 - 5000 - 300 = 1000 bytes of prefix.
        return recordPosition - directoryOffset - directorySize;
    }
    return 0;
}

std::optional<ZipEntryLocation> ZipEntryData::locate(int fd, quint64 centralRecordOffset, quint64 prefix) {
    // The given offset counts from the archive's start; adding the prefix turns it into a file
    // position.
    centralRecordOffset += prefix;
    unsigned char h[46];
    if (!readAt(fd, h, sizeof h, centralRecordOffset) || le<quint32>(h) != kCentralSignature)
        return std::nullopt;
    ZipEntryLocation where;
    where.method = le<quint16>(h + 10);
    where.crc = le<quint32>(h + 16);
    where.compressedSize = le<quint32>(h + 20);
    where.uncompressedSize = le<quint32>(h + 24);
    where.localHeaderOffset = le<quint32>(h + 42);
    const quint16 nameLength = le<quint16>(h + 28), extraLength = le<quint16>(h + 30);
    // Adds the prefix to the local header offset and refuses a value that would wrap past the
    // largest 64-bit number.
    auto shifted = [prefix](ZipEntryLocation where) -> std::optional<ZipEntryLocation> {
        if (where.localHeaderOffset > std::numeric_limits<quint64>::max() - prefix)
            return std::nullopt;
        where.localHeaderOffset += prefix;
        return where;
    };
    // No field is at its 32-bit maximum, so the extra field need not be read at all.
    if (where.compressedSize != kMax32 && where.uncompressedSize != kMax32 &&
        where.localHeaderOffset != kMax32)
        return shifted(where);

    // The 64-bit extension holds, in this order, exactly the fields that overflowed.
    std::vector<unsigned char> extra(extraLength);
    // The extra field follows the 46-byte fixed part and the name.
    if (!readAt(fd, extra.data(), extra.size(), centralRecordOffset + sizeof h + nameLength))
        return std::nullopt;
    // Each block is a 2-byte id and a 2-byte size followed by its data. `end` is clamped to the
    // buffer, so a size that runs past the extra field reads no further than it.
    for (size_t at = 0; at + 4 <= extra.size();) {
        const quint16 id = le<quint16>(&extra[at]), size = le<quint16>(&extra[at + 2]);
        const size_t end = std::min(extra.size(), at + 4 + size);
        size_t field = at + 4;
        if (id == kZip64Extra) {
            // The order is fixed as uncompressed size, compressed size, then local header offset,
            // and only fields at their 32-bit maximum take an 8-byte slot. Example: if only the
            // offset overflowed, its value is the first 8 bytes after the block header.
            for (quint64* value :
                 {&where.uncompressedSize, &where.compressedSize, &where.localHeaderOffset}) {
                if (*value != kMax32)
                    continue;
                if (field + 8 > end)
                    return std::nullopt;
                *value = le<quint64>(&extra[field]);
                field += 8;
            }
            // Returns at the first 64-bit block. If a field overflowed and no such block exists,
            // the loop ends and the record cannot be resolved.
            return shifted(where);
        }
        at = end;
    }
    return std::nullopt;
}

ZipEntryData::Outcome ZipEntryData::read(int fd, const ZipEntryLocation& where, std::vector<char>& in,
                                         std::vector<char>& out,
                                         const std::function<bool(const char*, size_t)>& sink) {
    // Any other method is refused before the file is touched.
    if (where.method != kStored && where.method != kDeflated)
        return Outcome::UnknownMethod;
    unsigned char local[30];
    if (!readAt(fd, local, sizeof local, where.localHeaderOffset) || le<quint32>(local) != kLocalSignature)
        return Outcome::Damaged;
    // The data follows the 30-byte local header plus that header's own name and extra lengths
    // (offsets 26 and 28), which are read here rather than taken from the central record.
    quint64 offset =
        where.localHeaderOffset + sizeof local + le<quint16>(local + 26) + le<quint16>(local + 28);
    quint64 left = where.compressedSize;
    quint64 produced = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    // Each piece updates the CRC and the count before the sink sees it. Once the count passes the
    // recorded size, the sink is not called and the outcome is Damaged rather than Stopped.
    auto deliver = [&](const char* data, size_t size) {
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(data), size);
        produced += size;
        return produced <= where.uncompressedSize && sink(data, size);
    };

    if (where.method == kStored) {
        // Stored data is copied unchanged, so both recorded sizes must agree.
        if (where.compressedSize != where.uncompressedSize)
            return Outcome::Damaged;
        while (left > 0) {
            const size_t n = size_t(std::min<quint64>(left, in.size()));
            if (!readAt(fd, in.data(), n, offset))
                return Outcome::Damaged;
            if (!deliver(in.data(), n))
                return produced > where.uncompressedSize ? Outcome::Damaged : Outcome::Stopped;
            offset += n;
            left -= n;
        }
    } else {
        Inflater inflater;
        if (!inflater.ok())
            return Outcome::Damaged;
        z_stream& z = inflater.stream();
        int rc = Z_OK;
        // Input is refilled only once zlib has consumed all of it. The loop ends only on the end
        // of the stream or on a return.
        while (rc != Z_STREAM_END) {
            if (z.avail_in == 0) {
                if (left == 0)
                    return Outcome::Damaged; // the stream needs more than the entry holds
                const size_t n = size_t(std::min<quint64>(left, in.size()));
                if (!readAt(fd, in.data(), n, offset))
                    return Outcome::Damaged;
                offset += n;
                left -= n;
                z.next_in = reinterpret_cast<Bytef*>(in.data());
                z.avail_in = uInt(n);
            }
            // The whole output buffer is offered on each call and emptied into the sink straight
            // after, so no output is carried over between iterations.
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            rc = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress was possible on this call; the check below
            // decides whether that is fatal.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return Outcome::Damaged;
            const size_t n = out.size() - z.avail_out;
            if (n > 0 && !deliver(out.data(), n))
                return produced > where.uncompressedSize ? Outcome::Damaged : Outcome::Stopped;
            // No output despite waiting input and a full output buffer means zlib cannot advance,
            // and looping again would not change that.
            if (rc == Z_BUF_ERROR && n == 0 && z.avail_in > 0)
                return Outcome::Damaged;
        }
    }
    // A stream shorter than recorded, or a wrong CRC, is damage. Compressed bytes left unread
    // after the stream's end are not checked.
    return produced == where.uncompressedSize && quint32(crc) == where.crc ? Outcome::Ok : Outcome::Damaged;
}

} // namespace arc
