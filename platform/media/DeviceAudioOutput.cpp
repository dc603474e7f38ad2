/*
 * Plays a caller's QIODevice through a pull-mode QAudioSink on the default output, turning sink
 * state changes into onDrained and onError callbacks. stop() sets m_stopping first, so the state
 * changes it causes are ignored.
 */
#include "media/DeviceAudioOutput.h"

#include "foundation/Localized.h"
#include "media/DeviceAudioFormat.h"
#include "media/MediaBackend.h"

#include <QMediaDevices>

namespace media {

DeviceAudioOutput::~DeviceAudioOutput() {
    stop();
}

bool DeviceAudioOutput::start(const PcmFormat& format, QIODevice* source, QString& error) {
    stop();
    const QAudioDevice device =
        MediaBackend::isAvailable() ? QMediaDevices::defaultAudioOutput() : QAudioDevice();
    const std::optional<QAudioFormat> qt =
        deviceAudioFormat(device, format, QStringLiteral("audio_error_no_output"), error);
    if (!qt)
        return false;
    m_format = format;
    m_source = source;
    m_stopping = false;
    m_sink = std::make_unique<QAudioSink>(device, *qt);
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &DeviceAudioOutput::stateChanged);
    // The sink pulls from source itself; the source is not owned here.
    m_sink->start(source);
    if (m_sink->error() != QAudio::NoError) {
        m_sink.reset();
        error = fnd::Localized::string(QStringLiteral("audio_error_output_failed"));
        return false;
    }
    return true;
}

void DeviceAudioOutput::stateChanged(QAudio::State state) {
    if (m_stopping || !m_sink)
        return;
    // Idle while data is left is an underrun and is not reported; only idle at the source's end
    // counts as drained.
    if (state == QAudio::IdleState && m_source && m_source->atEnd()) {
        if (onDrained)
            onDrained();
    } else if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
        if (onError)
            onError(fnd::Localized::string(QStringLiteral("audio_error_output_failed")));
    }
}

void DeviceAudioOutput::suspend() {
    if (m_sink)
        m_sink->suspend();
}

void DeviceAudioOutput::resume() {
    if (m_sink)
        m_sink->resume();
}

void DeviceAudioOutput::stop() {
    if (!m_sink)
        return;
    // Set before stopping the sink, so the state change that follows is not reported.
    m_stopping = true;
    m_sink->stop();
    m_sink.reset();
    m_source = nullptr;
}

qint64 DeviceAudioOutput::processedFrames() const {
    // Scales microseconds played to frames: 500000 µs at 48000 Hz gives 24000.
    return m_sink ? m_sink->processedUSecs() * m_format.sampleRate / 1000000 : 0;
}

} // namespace media
