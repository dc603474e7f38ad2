/*
 * Adapts CafReader's frame decoding to QIODevice byte reads. Each readData call decodes whole
 * frames into a scratch buffer and copies them out. A failed read latches an error that ends the
 * stream.
 */
#include "media/CafPcmStream.h"

#include "media/CafReader.h"

#include <cstring>

namespace media {

CafPcmStream::CafPcmStream(CafReader& reader, QObject* parent) : QIODevice(parent), m_reader(reader) {}

bool CafPcmStream::atEnd() const {
    return m_readError || m_reader.atEnd();
}

qint64 CafPcmStream::bytesAvailable() const {
    // Two bytes per 16-bit sample; after a read error nothing is counted as left.
    const qint64 frames = m_readError ? 0 : m_reader.frameCount() - m_reader.position();
    return frames * m_reader.channels() * 2 + QIODevice::bytesAvailable();
}

qint64 CafPcmStream::readData(char* data, qint64 maxSize) {
    if (m_readError)
        return 0;
    const qint64 frameBytes = qint64(m_reader.channels()) * 2;
    // Only whole frames are returned, so a request smaller than one frame yields 0.
    const qint64 frames = maxSize / frameBytes;
    if (frames <= 0)
        return 0;
    // The caller's buffer may not be aligned for samples: decode aside, then copy.
    m_scratch.resize(size_t(frames * m_reader.channels()));
    const qint64 got = m_reader.read(m_scratch.data(), frames);
    if (got < 0) {
        m_readError = true;
        return 0;
    }
    std::memcpy(data, m_scratch.data(), size_t(got * frameBytes));
    return got * frameBytes;
}

} // namespace media
