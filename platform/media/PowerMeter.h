#pragma once
#include <QtGlobal>
#include <span>
#include <vector>

namespace media {

// Average (RMS) and peak power per channel in dBFS over the samples seen since
// the last update(); -160 stands for silence.
class PowerMeter {
  public:
    static constexpr float kSilence = -160.0f;

    void reset(int channels);
    void add(std::span<const qint16> interleaved);
    void update();
    float averagePower(int channel) const;
    float peakPower(int channel) const;

  private:
    struct Channel {
        double sumSquares = 0;
        qint64 count = 0;
        int peak = 0;
        float average = kSilence;
        float peakDb = kSilence;
    };
    std::vector<Channel> m_channels;
};

} // namespace media
