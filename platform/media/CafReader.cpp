/*
 * Parses and decodes IMA4 CAF files. open() resets all state, then parse() walks the chunk list
 * once to find the description, the optional packet table and the audio data, and checks them
 * against each other; after that, buffers are sized for one block of packets and one decoded
 * packet. read() maps playable frames to packet positions, skipping priming frames, and calls
 * loadBlock() to reload the raw block when a packet falls outside it. It decodes whole packets
 * straight into the caller's buffer and partial ones through a cached packet.
 */
#include "media/CafReader.h"

#include "media/CafLayout.h"
#include "media/Ima4Codec.h"

#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace media {
namespace {

// Packets fetched per file read; m_raw is sized to hold this many.
constexpr qint64 kPacketsPerRead = 1024;

template <typename T> T get(const char* p) {
    return qFromBigEndian<T>(p);
}

} // namespace

bool CafReader::open(const QString& path) {
    // Resets every field and invalidates both caches, so a reopen never reuses blocks from the
    // previous file.
    close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return fail(m_file.errorString());
    if (!parse()) {
        // The file is closed directly rather than through close(), so the parse error stays in
        // errorString().
        m_file.close();
        return false;
    }
    m_raw.resize(size_t(kPacketsPerRead * m_packetBytes));
    m_decoded.resize(size_t(Ima4Codec::kFramesPerPacket * m_channels));
    return true;
}

void CafReader::close() {
    m_file.close();
    m_error.clear();
    m_sampleRate = 0;
    m_channels = 0;
    m_packets = m_validFrames = m_priming = m_position = 0;
    m_rawFirstPacket = m_decodedPacket = -1;
    m_rawPackets = 0;
}

bool CafReader::parse() {
    const QString damaged = QStringLiteral("not a readable IMA4 CAF file");
    const qint64 fileSize = m_file.size();
    char head[caf::kFileHeaderSize];
    // The eight-byte header must hold the 'caff' type and then version 1; the flags are not
    // checked.
    if (m_file.read(head, sizeof head) != sizeof head || get<quint32>(head) != caf::kFileType ||
        get<quint16>(head + 4) != 1)
        return fail(damaged);

    bool haveDesc = false, haveData = false, haveTable = false;
    qint64 dataBytes = 0, tablePackets = 0, tableFrames = 0, priming = 0, remainder = 0;
    qint64 offset = caf::kFileHeaderSize;
    // Chunks after a sized data chunk (a packet table, say) are read too; a damaged
    // one there does not spoil the audio before it.
    while (offset < fileSize) {
        char ch[caf::kChunkHeaderSize];
        if (!m_file.seek(offset) || m_file.read(ch, sizeof ch) != sizeof ch) {
            if (haveData)
                break;
            return fail(damaged);
        }
        const quint32 type = get<quint32>(ch);
        // Chunk sizes are signed 64-bit. Comparing against fileSize - body instead of adding to
        // body keeps a huge size from overflowing.
        const qint64 size = get<qint64>(ch + 4);
        const qint64 body = offset + caf::kChunkHeaderSize;
        // Only the data chunk may say "up to the end of the file" (-1).
        const bool open = size == -1 && type == caf::kDataChunk;
        if (!open && (size < 0 || size > fileSize - body)) {
            if (haveData)
                break;
            return fail(damaged);
        }
        if (!haveDesc && type != caf::kDescChunk)
            return fail(damaged); // the description comes first

        if (type == caf::kDescChunk) {
            char d[caf::kDescSize];
            if (size < caf::kDescSize || m_file.read(d, sizeof d) != sizeof d)
                return fail(damaged);
            // The description holds a float64 sample rate at 0, the format at 8, bytes per packet
            // at 16, frames per packet at 20 and channels at 24; the other fields are not read.
            m_sampleRate = std::bit_cast<double>(get<quint64>(d));
            const quint32 format = get<quint32>(d + 8);
            const quint32 bytesPerPacket = get<quint32>(d + 16);
            const quint32 framesPerPacket = get<quint32>(d + 20);
            m_channels = int(get<quint32>(d + 24));
            // These range checks also keep m_packetBytes positive, so the later division by it is
            // defined.
            if (format != caf::kIma4Format || framesPerPacket != Ima4Codec::kFramesPerPacket ||
                m_channels < 1 || m_channels > 8 ||
                bytesPerPacket != quint32(m_channels * Ima4Codec::kBytesPerChannelPacket) ||
                !std::isfinite(m_sampleRate) || m_sampleRate < 1000 || m_sampleRate > 384000)
                return fail(damaged);
            m_packetBytes = int(bytesPerPacket);
            haveDesc = true;
        } else if (type == caf::kPacketTableChunk) {
            char t[caf::kPacketTableHeaderSize];
            if (size < caf::kPacketTableHeaderSize || m_file.read(t, sizeof t) != sizeof t)
                return fail(damaged);
            tablePackets = get<qint64>(t);
            tableFrames = get<qint64>(t + 8);
            priming = get<qint32>(t + 16);
            remainder = get<qint32>(t + 20);
            haveTable = true;
        } else if (type == caf::kDataChunk) {
            if (haveData)
                return fail(damaged);
            // The data body begins with a 4-byte edit count, and the packets follow it.
            const qint64 available = fileSize - body - caf::kEditCountSize;
            if (available < 0)
                return fail(damaged);
            dataBytes = open ? available : size - caf::kEditCountSize;
            if (dataBytes < 0)
                return fail(damaged);
            m_dataOffset = body + caf::kEditCountSize;
            haveData = true;
        }
        // An open-ended data chunk runs to the end of the file, so the walk stops there.
        offset = open ? fileSize : body + size;
    }
    if (!haveData)
        return fail(damaged);

    // An interrupted recording ends in a partial packet: it is not played.
    m_packets = dataBytes / m_packetBytes;
    const qint64 capacity = m_packets * Ima4Codec::kFramesPerPacket;
    m_validFrames = capacity;
    m_priming = 0;
    if (haveTable) {
        // Example: with P frames per packet, 3 packets, priming 0 and remainder 10, the table must
        // give tableFrames = 3P - 10; any other count is refused.
        const bool consistent = tablePackets == m_packets && priming >= 0 && remainder >= 0 &&
                                tableFrames >= 0 && tableFrames <= capacity &&
                                priming + remainder == capacity - tableFrames;
        if (!consistent)
            return fail(damaged);
        m_validFrames = tableFrames;
        m_priming = priming;
    }
    return true;
}

bool CafReader::seek(qint64 frame) {
    if (!m_file.isOpen())
        return false;
    // Only moves the position; the next read() finds and loads the right block.
    m_position = std::clamp<qint64>(frame, 0, m_validFrames);
    return true;
}

bool CafReader::loadBlock(qint64 packet) {
    // Near the end fewer than kPacketsPerRead packets remain, so the last block is shorter.
    const qint64 count = std::min(kPacketsPerRead, m_packets - packet);
    const qint64 bytes = count * m_packetBytes;
    if (!m_file.seek(m_dataOffset + packet * m_packetBytes) ||
        m_file.read(reinterpret_cast<char*>(m_raw.data()), bytes) != bytes) {
        // Marks the cache empty, so a later read retries instead of using a stale block.
        m_rawFirstPacket = -1;
        return fail(QStringLiteral("the audio file could not be read"));
    }
    m_rawFirstPacket = packet;
    m_rawPackets = count;
    return true;
}

qint64 CafReader::read(qint16* out, qint64 maxFrames) {
    if (!m_file.isOpen())
        return -1;
    constexpr qint64 fpp = Ima4Codec::kFramesPerPacket;
    const qint64 ch = m_channels;
    qint64 done = 0;
    // Never reads past the playable frames; at the end maxFrames becomes 0, the loop is skipped
    // and 0 is returned.
    maxFrames = std::min(maxFrames, m_validFrames - m_position);
    while (done < maxFrames) {
        // Priming frames at the start of the packet stream are skipped by offsetting the position
        // into it.
        const qint64 absolute = m_position + m_priming;
        const qint64 packet = absolute / fpp;
        const qint64 inPacket = absolute % fpp;
        // A negative m_rawFirstPacket means no block is loaded.
        if (packet < m_rawFirstPacket || packet >= m_rawFirstPacket + m_rawPackets || m_rawFirstPacket < 0) {
            if (!loadBlock(packet))
                return -1;
        }
        const quint8* src = m_raw.data() + (packet - m_rawFirstPacket) * m_packetBytes;
        const qint64 take = std::min(fpp - inPacket, maxFrames - done);
        // A whole aligned packet decodes straight into out. A partial one, from a read that starts
        // mid-packet or stops early, goes through m_decoded, which is kept so the next read can
        // take the rest of that packet without decoding it again.
        if (inPacket == 0 && take == fpp) {
            Ima4Codec::decodePacket(src, m_channels, out + done * ch);
        } else {
            if (m_decodedPacket != packet) {
                Ima4Codec::decodePacket(src, m_channels, m_decoded.data());
                m_decodedPacket = packet;
            }
            std::memcpy(out + done * ch, m_decoded.data() + inPacket * ch,
                        size_t(take * ch) * sizeof(qint16));
        }
        done += take;
        m_position += take;
    }
    return done;
}

// Records the message and returns false, so callers can write return fail(...).
bool CafReader::fail(const QString& what) {
    m_error = what;
    return false;
}

} // namespace media
