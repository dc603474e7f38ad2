/*
 * Keeps one process-wide backend pointer. current falls back to a device backend, made on first
 * use, when none is installed; install swaps the pointer and returns the old one so it can be
 * restored.
 */
#include "media/AudioBackend.h"

#include "media/DeviceAudioBackend.h"

namespace media {
namespace {

AudioBackend*& installed() {
    static AudioBackend* backend = nullptr;
    return backend;
}

} // namespace

AudioBackend& AudioBackend::current() {
    if (AudioBackend* b = installed())
        return *b;
    static DeviceAudioBackend devices;
    return devices;
}

AudioBackend* AudioBackend::install(AudioBackend* backend) {
    AudioBackend* previous = installed();
    installed() = backend;
    return previous;
}

} // namespace media
