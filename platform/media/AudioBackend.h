#pragma once
#include "media/AudioInput.h"
#include "media/AudioOutput.h"

#include <QString>
#include <memory>
#include <optional>

namespace media {

enum class AudioSessionCategory { Ambient, SoloAmbient, Playback, Record, PlayAndRecord };

struct AudioSessionError {
    QString domain;
    int code = 0;
    QString description;
};

// What the audio session, recorder and player ask of the machine. The default
// speaks to the sound devices through Qt Multimedia; tests install a stand-in
// (machines without sound devices are normal).
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    virtual bool isInputAvailable() const = 0;
    virtual std::optional<AudioSessionError> setCategory(AudioSessionCategory) { return std::nullopt; }
    virtual std::optional<AudioSessionError> setActive(bool) { return std::nullopt; }
    virtual std::unique_ptr<AudioInput> makeInput() = 0;
    virtual std::unique_ptr<AudioOutput> makeOutput() = 0;

    // The backend in use: the installed one, else the device backend.
    static AudioBackend& current();
    // Installs `backend` (not owned; nullptr restores the devices); returns the previous one.
    static AudioBackend* install(AudioBackend* backend);
};

// Installs a backend for a scope.
class ScopedAudioBackend {
  public:
    explicit ScopedAudioBackend(AudioBackend& backend) : m_previous(AudioBackend::install(&backend)) {}
    ~ScopedAudioBackend() { AudioBackend::install(m_previous); }
    ScopedAudioBackend(const ScopedAudioBackend&) = delete;
    ScopedAudioBackend& operator=(const ScopedAudioBackend&) = delete;

  private:
    AudioBackend* m_previous;
};

} // namespace media
