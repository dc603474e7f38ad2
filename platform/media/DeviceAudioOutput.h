/*
 * Declares the device output. Its source stream is borrowed, and its m_stopping flag silences
 * callbacks during teardown.
 */
#pragma once
#include "media/AudioOutput.h"

#include <QAudioSink>
#include <QObject>
#include <memory>

namespace media {

// Plays to the default speaker through QAudioSink (pull mode).
class DeviceAudioOutput : public QObject, public AudioOutput {
  public:
    ~DeviceAudioOutput() override;

    bool start(const PcmFormat& format, QIODevice* source, QString& error) override;
    void suspend() override;
    void resume() override;
    void stop() override;
    qint64 processedFrames() const override;

  private:
    void stateChanged(QAudio::State state);

    std::unique_ptr<QAudioSink> m_sink;
    // Borrowed from start(); stop() clears it, and it is never deleted here.
    QIODevice* m_source = nullptr;
    PcmFormat m_format;
    bool m_stopping = false;
};

} // namespace media
