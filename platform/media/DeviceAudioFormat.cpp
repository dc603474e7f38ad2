/*
 * Builds a 16-bit QAudioFormat with the requested rate and channel count and checks it against the
 * device. A null device or a refused format sets a localized error and returns nothing.
 */
#include "media/DeviceAudioFormat.h"

#include "foundation/Localized.h"

namespace media {

std::optional<QAudioFormat> deviceAudioFormat(const QAudioDevice& device, const PcmFormat& format,
                                              const QString& noDeviceKey, QString& error) {
    if (device.isNull()) {
        error = fnd::Localized::string(noDeviceKey);
        return std::nullopt;
    }
    QAudioFormat qt;
    qt.setSampleRate(format.sampleRate);
    qt.setChannelCount(format.channels);
    qt.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(qt)) {
        error = fnd::Localized::string(QStringLiteral("audio_error_format_unsupported"));
        return std::nullopt;
    }
    return qt;
}

} // namespace media
