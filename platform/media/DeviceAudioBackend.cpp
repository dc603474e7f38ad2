/*
 * Hands out new default-device input and output objects. Input counts as available only while the
 * media back end runs and a default input device exists.
 */
#include "media/DeviceAudioBackend.h"

#include "media/DeviceAudioInput.h"
#include "media/DeviceAudioOutput.h"
#include "media/MediaBackend.h"

#include <QMediaDevices>

namespace media {

bool DeviceAudioBackend::isInputAvailable() const {
    return MediaBackend::isAvailable() && !QMediaDevices::defaultAudioInput().isNull();
}

std::unique_ptr<AudioInput> DeviceAudioBackend::makeInput() {
    return std::make_unique<DeviceAudioInput>();
}

std::unique_ptr<AudioOutput> DeviceAudioBackend::makeOutput() {
    return std::make_unique<DeviceAudioOutput>();
}

} // namespace media
