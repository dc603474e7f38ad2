/*
 * Runs a push-mode QAudioSource on the default input. start() checks the device and format, then
 * connects state changes and readyRead. pull() forwards whole frames to onSamples. stop() tears
 * everything down and sets m_stopping, so the stop it causes is not reported as an error.
 */
#include "media/DeviceAudioInput.h"

#include "foundation/Localized.h"
#include "media/DeviceAudioFormat.h"
#include "media/MediaBackend.h"

#include <QMediaDevices>
#include <cstring>

namespace media {

DeviceAudioInput::~DeviceAudioInput() {
    stop();
}

bool DeviceAudioInput::start(const PcmFormat& format, QString& error) {
    // A restart first tears down any running source.
    stop();
    const QAudioDevice device =
        MediaBackend::isAvailable() ? QMediaDevices::defaultAudioInput() : QAudioDevice();
    const std::optional<QAudioFormat> qt =
        deviceAudioFormat(device, format, QStringLiteral("audio_error_no_input"), error);
    if (!qt)
        return false;
    m_format = format;
    m_stopping = false;
    m_source = std::make_unique<QAudioSource>(device, *qt);
    connect(m_source.get(), &QAudioSource::stateChanged, this, &DeviceAudioInput::stateChanged);
    // In push mode the source hands back a device, and that device's readyRead drives pull().
    m_io = m_source->start();
    if (!m_io || m_source->error() != QAudio::NoError) {
        m_source.reset();
        m_io = nullptr;
        error = fnd::Localized::string(QStringLiteral("audio_error_input_failed"));
        return false;
    }
    connect(m_io, &QIODevice::readyRead, this, &DeviceAudioInput::pull);
    return true;
}

void DeviceAudioInput::pull() {
    if (!m_io)
        return;
    m_pending += m_io->readAll();
    const qsizetype frameBytes = m_format.bytesPerFrame();
    // Only whole frames are sent. For example, with 4-byte frames and 10 pending bytes, 8 bytes go
    // out and 2 wait for the next read.
    const qsizetype usable = m_pending.size() - m_pending.size() % frameBytes;
    if (usable == 0)
        return;
    // m_samples is reused, so its contents change on the next pull.
    m_samples.resize(size_t(usable / 2));
    std::memcpy(m_samples.data(), m_pending.constData(), size_t(usable));
    m_pending.remove(0, usable);
    if (onSamples)
        onSamples(m_samples);
}

void DeviceAudioInput::stateChanged(QAudio::State state) {
    // Only an unexpected stop that carries an error is reported; stops caused by stop() are
    // ignored.
    if (state != QAudio::StoppedState || m_stopping || !m_source || m_source->error() == QAudio::NoError)
        return;
    if (onError)
        onError(fnd::Localized::string(QStringLiteral("audio_error_input_failed")));
}

void DeviceAudioInput::suspend() {
    if (m_source)
        m_source->suspend();
}

void DeviceAudioInput::resume() {
    if (m_source)
        m_source->resume();
}

void DeviceAudioInput::stop() {
    if (!m_source)
        return;
    m_stopping = true;
    if (m_io)
        disconnect(m_io, nullptr, this, nullptr);
    m_source->stop();
    m_source.reset();
    m_io = nullptr;
    m_pending.clear();
}

} // namespace media
