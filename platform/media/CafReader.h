#pragma once
#include <QFile>
#include <QString>
#include <vector>

namespace media {

// Reads a CAF file of IMA4 packets as interleaved 16-bit PCM, a block of packets
// at a time. open() checks the whole layout up front so a damaged file is refused
// before anything plays; a read error later (the file shrank) is reported by read().
class CafReader {
  public:
    CafReader() = default;
    CafReader(const CafReader&) = delete;
    CafReader& operator=(const CafReader&) = delete;

    bool open(const QString& path);
    void close();

    double sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    qint64 packetCount() const { return m_packets; }
    // Frames meant to be played (priming and remainder frames excluded).
    qint64 frameCount() const { return m_validFrames; }
    double duration() const { return m_sampleRate > 0 ? double(m_validFrames) / m_sampleRate : 0; }
    qint64 position() const { return m_position; }
    bool atEnd() const { return m_position >= m_validFrames; }
    QString errorString() const { return m_error; }

    // Moves to a frame (clamped to the playable range).
    bool seek(qint64 frame);
    // Decodes up to `maxFrames` interleaved frames into `out`; returns the frames
    // decoded (0 at the end) or -1 on a read error.
    qint64 read(qint16* out, qint64 maxFrames);

  private:
    bool parse();
    bool fail(const QString& what);
    bool loadBlock(qint64 packet);

    QFile m_file;
    QString m_error;
    double m_sampleRate = 0;
    int m_channels = 0;
    int m_packetBytes = 0;
    qint64 m_dataOffset = 0;
    qint64 m_packets = 0;
    qint64 m_validFrames = 0;
    qint64 m_priming = 0;
    qint64 m_position = 0; // in playable frames

    std::vector<quint8> m_raw; // packets read from the file
    qint64 m_rawFirstPacket = -1;
    qint64 m_rawPackets = 0;
    std::vector<qint16> m_decoded; // one decoded packet
    qint64 m_decodedPacket = -1;
};

} // namespace media
