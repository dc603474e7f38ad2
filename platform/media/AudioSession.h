#pragma once
#include "media/AudioBackend.h"

#include <optional>

namespace media {

// The application's audio session: what it intends to do with sound and whether
// a microphone is there. One per process.
class AudioSession {
  public:
    static AudioSession& sharedInstance();

    std::optional<AudioSessionError> setCategory(AudioSessionCategory category);
    std::optional<AudioSessionError> setActive(bool active);
    AudioSessionCategory category() const { return m_category; }
    bool isActive() const { return m_active; }
    // Whether a microphone can be recorded from now.
    bool isInputAvailable() const;

  private:
    AudioSessionCategory m_category = AudioSessionCategory::SoloAmbient;
    bool m_active = false;
};

} // namespace media
