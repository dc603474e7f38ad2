/*
 * Collects the sum of squares, sample count and peak of interleaved 16-bit samples for each
 * channel until update() turns them into dBFS and clears them; the getters return what the last
 * update() computed. reset() must set the channel count first, because add() ignores samples while
 * there are no channels.
 */
#include "media/PowerMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace media {
namespace {

// A ratio at or below zero, and any result under -160, come out as kSilence; a peak of 16384 gives
// 20·log10(0.5) ≈ -6.02.
float toDb(double ratio, double factor) {
    if (ratio <= 0)
        return PowerMeter::kSilence;
    return std::max(PowerMeter::kSilence, float(factor * std::log10(ratio)));
}

} // namespace

void PowerMeter::reset(int channels) {
    // A negative count leaves no channels; every channel starts again at silence.
    m_channels.assign(size_t(std::max(channels, 0)), {});
}

void PowerMeter::add(std::span<const qint16> interleaved) {
    const size_t n = m_channels.size();
    if (n == 0)
        return;
    for (size_t i = 0; i < interleaved.size(); ++i) {
        // Sample i goes to channel i mod n, so the span must start on a frame boundary for each
        // sample to reach its own channel.
        Channel& c = m_channels[i % n];
        const int v = interleaved[i];
        c.sumSquares += double(v) * v;
        ++c.count;
        // The abs is taken on int, so -32768 gives 32768 and a full-scale negative sample reads as
        // 0 dB peak.
        c.peak = std::max(c.peak, std::abs(v));
    }
}

void PowerMeter::update() {
    for (Channel& c : m_channels) {
        // Power ratio of the mean square against full scale: 10·log10.
        c.average = c.count ? toDb(c.sumSquares / double(c.count) / (32768.0 * 32768.0), 10.0) : kSilence;
        c.peakDb = toDb(c.peak / 32768.0, 20.0);
        c.sumSquares = 0;
        c.count = 0;
        c.peak = 0;
    }
}

float PowerMeter::averagePower(int channel) const {
    return channel >= 0 && size_t(channel) < m_channels.size() ? m_channels[size_t(channel)].average
                                                               : kSilence;
}

float PowerMeter::peakPower(int channel) const {
    return channel >= 0 && size_t(channel) < m_channels.size() ? m_channels[size_t(channel)].peakDb
                                                               : kSilence;
}

} // namespace media
