/*
 * Encodes and decodes IMA4 packets. Each channel has its own block: a 2-byte header (the predictor
 * rounded to a multiple of 128, plus the step index), then one nibble per sample, low nibble
 * first. encodePacket and decodePacket step through interleaved frames with the channel count as
 * stride. The encoder applies each nibble to its state as the decoder does, so both rebuild the
 * same samples.
 */
#include "media/Ima4Codec.h"

#include <algorithm>

namespace media {
namespace {

constexpr int kStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Index change per magnitude: the four smallest magnitudes step the index down by one, and larger
// ones step it up.
constexpr int kIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

inline int clampSample(int v) {
    return std::clamp(v, -32768, 32767);
}
inline int clampIndex(int v) {
    return std::clamp(v, 0, 88);
}

// Applies one nibble to the state exactly as a decoder does.
inline void applyNibble(int nibble, int& predictor, int& index) {
    const int step = kStepTable[index];
    // The three magnitude bits add step, step/2 and step/4 to a base of step/8, and bit 8 gives
    // the sign.
    int diff = step >> 3;
    if (nibble & 4)
        diff += step;
    if (nibble & 2)
        diff += step >> 1;
    if (nibble & 1)
        diff += step >> 2;
    predictor = clampSample((nibble & 8) ? predictor - diff : predictor + diff);
    index = clampIndex(index + kIndexTable[nibble & 7]);
}

inline int encodeSample(int sample, int& predictor, int& index) {
    int step = kStepTable[index];
    int diff = sample - predictor;
    int nibble = 0;
    if (diff < 0) {
        nibble = 8;
        diff = -diff;
    }
    // Example: step 16 and diff 20 set bit 4 (diff becomes 4), fail at step 8 and set bit 1 at
    // step 4. That gives nibble 5 and delta 2 + 16 + 4 = 22, the amount applyNibble adds for 5.
    int delta = step >> 3;
    if (diff >= step) {
        nibble |= 4;
        diff -= step;
        delta += step;
    }
    step >>= 1;
    if (diff >= step) {
        nibble |= 2;
        diff -= step;
        delta += step;
    }
    step >>= 1;
    if (diff >= step) {
        nibble |= 1;
        delta += step;
    }
    predictor = clampSample((nibble & 8) ? predictor - delta : predictor + delta);
    index = clampIndex(index + kIndexTable[nibble & 7]);
    return nibble;
}

} // namespace

void Ima4Codec::encodeBlock(const qint16* samples, int stride, ChannelState& state, quint8* block) {
    // The header keeps only the top 9 bits of the predictor: start the packet from
    // that rounded value so encoder and decoder stay in step.
    int predictor = std::clamp((state.predictor + 64) & ~127, -32768, 32640);
    int index = clampIndex(state.index);
    // The rounded predictor fills the top 9 bits, and the index, at most 88, fills the low 7.
    const quint16 header = quint16(predictor & 0xFF80) | quint16(index);
    block[0] = quint8(header >> 8);
    block[1] = quint8(header & 0xFF);
    for (int i = 0; i < kFramesPerPacket; i += 2) {
        const int lo = encodeSample(samples[i * stride], predictor, index);
        const int hi = encodeSample(samples[(i + 1) * stride], predictor, index);
        block[2 + i / 2] = quint8(lo | (hi << 4));
    }
    state.predictor = predictor;
    state.index = index;
}

void Ima4Codec::decodeBlock(const quint8* block, qint16* samples, int stride) {
    const quint16 header = quint16((block[0] << 8) | block[1]);
    // The cast to qint16 sign-extends a negative predictor.
    int predictor = qint16(header & 0xFF80);
    // Clamping keeps a damaged index inside the step table.
    int index = clampIndex(header & 0x7F);
    for (int i = 0; i < kFramesPerPacket; i += 2) {
        const int byte = block[2 + i / 2];
        applyNibble(byte & 0x0F, predictor, index);
        samples[i * stride] = qint16(predictor);
        applyNibble(byte >> 4, predictor, index);
        samples[(i + 1) * stride] = qint16(predictor);
    }
}

void Ima4Codec::encodePacket(const qint16* frames, int channels, ChannelState* states, quint8* packet) {
    for (int c = 0; c < channels; ++c)
        encodeBlock(frames + c, channels, states[c], packet + c * kBytesPerChannelPacket);
}

void Ima4Codec::decodePacket(const quint8* packet, int channels, qint16* frames) {
    for (int c = 0; c < channels; ++c)
        decodeBlock(packet + c * kBytesPerChannelPacket, frames + c, channels);
}

} // namespace media
