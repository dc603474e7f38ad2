#pragma once
#include "media/Ima4Codec.h"

#include <QFile>
#include <QString>
#include <span>
#include <vector>

namespace media {

// Streams interleaved 16-bit PCM into a CAF file of IMA4 packets. Only one
// partial packet and a small output buffer are held in memory. While open, the
// data chunk has the "runs to end of file" size, so an interrupted file stays
// readable; finish() writes the exact sizes and the packet table.
class CafWriter {
  public:
    CafWriter() = default;
    ~CafWriter();
    CafWriter(const CafWriter&) = delete;
    CafWriter& operator=(const CafWriter&) = delete;

    // Creates (or truncates) `path` and writes the header. False with errorString() on failure.
    bool open(const QString& path, double sampleRate, int channels);
    // Appends interleaved frames (channels samples each). False on a write error.
    bool write(std::span<const qint16> samples);
    // Flushes the last partial packet, finalises the chunk sizes and closes the file.
    bool finish();

    bool isOpen() const { return m_file.isOpen(); }
    qint64 framesWritten() const { return m_frames; }
    qint64 packetsWritten() const { return m_packets; }
    int channels() const { return m_channels; }
    double sampleRate() const { return m_sampleRate; }
    QString errorString() const { return m_error; }

  private:
    bool storePacket(const qint16* frames);
    bool flushOutput();
    bool fail(const QString& what);

    QFile m_file;
    QString m_error;
    double m_sampleRate = 0;
    int m_channels = 0;
    int m_packetBytes = 0;
    qint64 m_frames = 0;
    qint64 m_packets = 0;
    bool m_broken = false; // a write failed: what follows is refused
    std::vector<Ima4Codec::ChannelState> m_states;
    std::vector<qint16> m_partial; // frames of the packet being filled
    int m_partialFrames = 0;
    std::vector<quint8> m_out; // encoded packets not yet written
    size_t m_outUsed = 0;
};

} // namespace media
