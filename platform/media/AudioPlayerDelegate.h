#pragma once
#include <QString>

namespace media {

class AudioPlayer;

// Told on the GUI thread, from the run loop, never from inside a player call.
class AudioPlayerDelegate {
  public:
    virtual ~AudioPlayerDelegate() = default;
    // Playback reached the end (`success`), or could not go on (false).
    virtual void playerFinished(AudioPlayer& player, bool success) {}
    // The file could not be read while playing; playerFinished(false) follows.
    virtual void playerDecodeError(AudioPlayer& player, const QString& error) {}
};

} // namespace media
