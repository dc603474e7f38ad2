#pragma once
#include <QtGlobal>

namespace media {

// IMA ADPCM in its packetised form: 64 frames per packet, each channel's packet is
// a 2-byte big-endian header (9-bit predictor, 7-bit step index) and 32 bytes of
// nibbles, low nibble first. A stereo packet is channel 0's block, then channel 1's.
class Ima4Codec {
  public:
    static constexpr int kFramesPerPacket = 64;
    static constexpr int kBytesPerChannelPacket = 34;

    // Encoder state of one channel; carried from packet to packet.
    struct ChannelState {
        int predictor = 0;
        int index = 0;
    };

    // Encodes 64 samples taken `stride` apart from `samples` into one 34-byte block.
    static void encodeBlock(const qint16* samples, int stride, ChannelState& state, quint8* block);
    // Decodes one 34-byte block into 64 samples written `stride` apart.
    static void decodeBlock(const quint8* block, qint16* samples, int stride);

    // Whole packets of interleaved frames: `channels` blocks per packet.
    static void encodePacket(const qint16* frames, int channels, ChannelState* states, quint8* packet);
    static void decodePacket(const quint8* packet, int channels, qint16* frames);
};

} // namespace media
