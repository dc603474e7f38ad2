#pragma once
#include "media/PcmFormat.h"

#include <QString>
#include <QtGlobal>
#include <functional>

class QIODevice;

namespace media {

// A sink for PCM that pulls from a QIODevice: a speaker, or a recorder of what
// was played in tests. Calls back on the GUI thread.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;

    // Starts pulling from `source` (not owned; outlives the output). False with `error` set on failure.
    virtual bool start(const PcmFormat& format, QIODevice* source, QString& error) = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    // Frames played since start().
    virtual qint64 processedFrames() const = 0;

    // The source ran dry and everything taken from it has been played.
    std::function<void()> onDrained;
    std::function<void(const QString&)> onError;
};

} // namespace media
