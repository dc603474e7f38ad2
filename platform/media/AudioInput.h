#pragma once
#include "media/PcmFormat.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <span>

namespace media {

// A source of captured PCM: a microphone, or a generator in tests. Delivers
// interleaved frames on the GUI thread while started and not suspended.
class AudioInput {
  public:
    virtual ~AudioInput() = default;

    // False with `error` set when capture cannot start.
    virtual bool start(const PcmFormat& format, QString& error) = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;

    std::function<void(std::span<const qint16>)> onSamples;
    // Capture broke off (device gone, I/O error); no more samples follow.
    std::function<void(const QString&)> onError;
};

} // namespace media
