#pragma once
#include <QString>

namespace media {

class AudioRecorder;

// Told on the GUI thread, from the run loop, never from inside a recorder call.
class AudioRecorderDelegate {
  public:
    virtual ~AudioRecorderDelegate() = default;
    // The take is closed and its file complete; `success` is false when recording
    // could not start or broke off.
    virtual void recorderFinished(AudioRecorder& recorder, bool success) {}
    // Writing or capture failed; the recorder has stopped taking sound, and the
    // file holds what came before. stop() then reports finished(false).
    virtual void recorderEncodeError(AudioRecorder& recorder, const QString& error) {}
};

} // namespace media
