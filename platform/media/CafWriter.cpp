/*
 * Encodes interleaved PCM into IMA4 CAF packets as it arrives. open() writes the whole header at
 * fixed offsets, with an open-ended data chunk and a free chunk that reserves room. write()
 * gathers frames into whole packets; storePacket() encodes each one into an output buffer, and
 * flushOutput() appends that buffer to the file. finish() pads and stores the last partial packet,
 * then seeks back to overwrite the free chunk with the packet table and to set the data size.
 */
#include "media/CafWriter.h"

#include "media/CafLayout.h"

#include <QtEndian>
#include <bit>
#include <cstring>

namespace media {
namespace {

// open() rounds this down to a whole number of packets.
constexpr size_t kOutputBufferBytes = 64 * 1024;
// The offsets follow from the fixed layout: 8 + 12 + 32 = 52 for the packet table chunk, 52 + 12 +
// 24 = 88 for the data chunk and 88 + 12 + 4 = 104 for the first packet.
constexpr qint64 kPacketTableChunkOffset = caf::kFileHeaderSize + caf::kChunkHeaderSize + caf::kDescSize;
constexpr qint64 kDataChunkOffset =
    kPacketTableChunkOffset + caf::kChunkHeaderSize + caf::kPacketTableHeaderSize;
constexpr qint64 kAudioOffset = kDataChunkOffset + caf::kChunkHeaderSize + caf::kEditCountSize;

template <typename T> void put(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToBigEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

void putChunkHeader(QByteArray& out, quint32 type, qint64 size) {
    put<quint32>(out, type);
    put<qint64>(out, size);
}

} // namespace

// Finishing here means a writer dropped while open still gets its sizes written, but any error
// from that finish is lost.
CafWriter::~CafWriter() {
    if (m_file.isOpen())
        finish();
}

bool CafWriter::open(const QString& path, double sampleRate, int channels) {
    m_error.clear();
    if (m_file.isOpen())
        return fail(QStringLiteral("already open"));
    // Written as !(in range), so a NaN sample rate is refused too.
    if (channels < 1 || channels > 8 || !(sampleRate >= 1000 && sampleRate <= 384000))
        return fail(QStringLiteral("unsupported audio format"));
    m_sampleRate = sampleRate;
    m_channels = channels;
    m_packetBytes = channels * Ima4Codec::kBytesPerChannelPacket;
    m_frames = 0;
    m_packets = 0;
    m_broken = false;
    // Each channel's encoder state starts fresh for every file.
    m_states.assign(size_t(channels), {});
    m_partial.assign(size_t(channels) * Ima4Codec::kFramesPerPacket, 0);
    m_partialFrames = 0;
    // Example: with 100-byte packets, 65536 - 36 = 65500 bytes holds exactly 655 packets, so the
    // buffer fills exactly at a packet boundary.
    m_out.assign(kOutputBufferBytes - kOutputBufferBytes % size_t(m_packetBytes), 0);
    m_outUsed = 0;

    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(m_file.errorString());

    QByteArray header;
    put<quint32>(header, caf::kFileType);
    put<quint16>(header, 1); // version
    put<quint16>(header, 0); // flags
    putChunkHeader(header, caf::kDescChunk, caf::kDescSize);
    put<quint64>(header, std::bit_cast<quint64>(sampleRate));
    put<quint32>(header, caf::kIma4Format);
    put<quint32>(header, 0); // format flags
    put<quint32>(header, quint32(m_packetBytes));
    put<quint32>(header, Ima4Codec::kFramesPerPacket);
    put<quint32>(header, quint32(channels));
    put<quint32>(header, 0); // bits per channel: compressed
    // Room for the packet table, kept as padding until the frame counts are known.
    putChunkHeader(header, caf::kFreeChunk, caf::kPacketTableHeaderSize);
    header.append(caf::kPacketTableHeaderSize, '\0');
    putChunkHeader(header, caf::kDataChunk, -1);
    put<quint32>(header, 0); // edit count
    Q_ASSERT(header.size() == kAudioOffset);
    // On disk at once: a prepared take is a valid, empty file.
    if (m_file.write(header) != header.size() || !m_file.flush())
        return fail(m_file.errorString());
    return true;
}

bool CafWriter::write(std::span<const qint16> samples) {
    if (!m_file.isOpen() || m_broken)
        return false;
    const size_t ch = size_t(m_channels);
    const qint16* p = samples.data();
    // Samples past the last whole frame are ignored. m_frames also counts frames still waiting in
    // the partial packet.
    size_t frames = samples.size() / ch;
    m_frames += qint64(frames);

    // The pending partial packet is topped up first, so packet boundaries stay continuous across
    // calls.
    if (m_partialFrames > 0) {
        const size_t take = std::min(frames, size_t(Ima4Codec::kFramesPerPacket - m_partialFrames));
        std::memcpy(m_partial.data() + size_t(m_partialFrames) * ch, p, take * ch * sizeof(qint16));
        m_partialFrames += int(take);
        p += take * ch;
        frames -= take;
        if (m_partialFrames < Ima4Codec::kFramesPerPacket)
            return true;
        m_partialFrames = 0;
        if (!storePacket(m_partial.data()))
            return false;
    }
    // Whole packets are encoded directly from the caller's samples, with no copy.
    for (; frames >= size_t(Ima4Codec::kFramesPerPacket); frames -= Ima4Codec::kFramesPerPacket) {
        if (!storePacket(p))
            return false;
        p += Ima4Codec::kFramesPerPacket * ch;
    }
    if (frames > 0) {
        std::memcpy(m_partial.data(), p, frames * ch * sizeof(qint16));
        m_partialFrames = int(frames);
    }
    return true;
}

bool CafWriter::storePacket(const qint16* frames) {
    Ima4Codec::encodePacket(frames, m_channels, m_states.data(), m_out.data() + m_outUsed);
    m_outUsed += size_t(m_packetBytes);
    ++m_packets;
    // The buffer holds a whole number of packets: write it out as soon as it is full.
    return m_outUsed < m_out.size() || flushOutput();
}

bool CafWriter::flushOutput() {
    if (m_outUsed == 0)
        return true;
    const qint64 n = m_file.write(reinterpret_cast<const char*>(m_out.data()), qint64(m_outUsed));
    if (n != qint64(m_outUsed)) {
        m_broken = true; // the file no longer matches the packet count
        return fail(m_file.errorString());
    }
    m_outUsed = 0;
    return true;
}

bool CafWriter::finish() {
    if (!m_file.isOpen())
        return false;
    int remainder = 0;
    bool ok = !m_broken;
    if (ok && m_partialFrames > 0) {
        // Silence pads the last packet; the packet table marks it as not to be played.
        remainder = Ima4Codec::kFramesPerPacket - m_partialFrames;
        std::fill(m_partial.begin() + qsizetype(m_partialFrames) * m_channels, m_partial.end(), qint16(0));
        m_partialFrames = 0;
        ok = storePacket(m_partial.data());
    }
    ok = ok && flushOutput();
    if (ok) {
        QByteArray table;
        putChunkHeader(table, caf::kPacketTableChunk, caf::kPacketTableHeaderSize);
        // The table marks m_frames as playable, with no priming and remainder padding frames, so
        // packets × frames per packet - remainder = m_frames, the balance CafReader checks.
        put<qint64>(table, m_packets);
        put<qint64>(table, m_frames);
        put<qint32>(table, 0); // priming frames
        put<qint32>(table, remainder);
        QByteArray dataSize;
        // The data chunk size includes its 4-byte edit count.
        put<qint64>(dataSize, caf::kEditCountSize + m_packets * m_packetBytes);
        // The table has the same size as the free chunk, so it overwrites it in place. The size
        // field sits 4 bytes after the data chunk's type.
        ok = m_file.seek(kPacketTableChunkOffset) && m_file.write(table) == table.size() &&
             m_file.seek(kDataChunkOffset + 4) && m_file.write(dataSize) == dataSize.size() && m_file.flush();
        if (!ok)
            fail(m_file.errorString());
    }
    // The file is closed even on failure. An unfinished file keeps the open-ended data size, and a
    // reader drops any partial packet at its end.
    m_file.close();
    m_out = {};
    return ok;
}

bool CafWriter::fail(const QString& what) {
    m_error = what;
    return false;
}

} // namespace media
