#pragma once
#include "media/AudioInput.h"

#include <QAudioSource>
#include <QByteArray>
#include <QObject>
#include <memory>
#include <vector>

namespace media {

// Captures from the default microphone through QAudioSource (push mode).
class DeviceAudioInput : public QObject, public AudioInput {
  public:
    ~DeviceAudioInput() override;

    bool start(const PcmFormat& format, QString& error) override;
    void suspend() override;
    void resume() override;
    void stop() override;

  private:
    void pull();
    void stateChanged(QAudio::State state);

    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_io = nullptr;
    PcmFormat m_format;
    QByteArray m_pending; // bytes of a frame split across reads
    std::vector<qint16> m_samples;
    bool m_stopping = false;
};

} // namespace media
