#pragma once

namespace media {

// Interleaved signed 16-bit little-endian PCM, the one sample layout our devices speak.
struct PcmFormat {
    int sampleRate = 44100;
    int channels = 2;

    int bytesPerFrame() const { return channels * 2; }
    bool operator==(const PcmFormat&) const = default;
};

} // namespace media
