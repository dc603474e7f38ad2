#pragma once
#include "media/AudioBackend.h"

namespace media {

// The machine's default sound devices through Qt Multimedia.
class DeviceAudioBackend : public AudioBackend {
  public:
    bool isInputAvailable() const override;
    std::unique_ptr<AudioInput> makeInput() override;
    std::unique_ptr<AudioOutput> makeOutput() override;
};

} // namespace media
