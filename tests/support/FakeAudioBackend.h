/*
 * Declares the fake devices and the backend that hands them out. The backend's public fields
 * decide what each new device does (start errors, the input signal, where played samples go) and
 * what the session calls return. Tests steer a running device through lastInput or lastOutput, by
 * suspending, resuming or failing it. Both devices are QObjects, which lets the backend hold them
 * in QPointer.
 */
#pragma once
#include "media/AudioBackend.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

// Stand-ins for the microphone and speaker, driven by the virtual clock: every
// TestClock::advance(s) captures or plays s seconds of sound in 10 ms steps.

class FakeAudioInput : public QObject, public media::AudioInput {
  public:
    using Signal = std::function<qint16(qint64 frame, int channel)>;
    FakeAudioInput(Signal signal, QString startError);

    bool start(const media::PcmFormat& format, QString& error) override;
    void suspend() override;
    void resume() override;
    void stop() override;

    bool isRunning() const { return m_running; }
    bool isSuspended() const { return m_suspended; }
    qint64 framesProduced() const { return m_produced; }
    // The device breaks off.
    void fail(const QString& error);

  private:
    void arm();
    void tick();

    Signal m_signal;
    QString m_startError;
    media::PcmFormat m_format;
    bool m_running = false;
    bool m_suspended = false;
    // Monotonic-clock seconds at the last start or resume; together with m_baseFrames it fixes how
    // many frames are owed at any later moment.
    double m_base = 0;
    qint64 m_baseFrames = 0;
    // Frames handed to onSamples since start; each start resets it to 0.
    qint64 m_produced = 0;
};

class FakeAudioOutput : public QObject, public media::AudioOutput {
  public:
    FakeAudioOutput(QString startError, std::vector<qint16>* played);

    bool start(const media::PcmFormat& format, QIODevice* source, QString& error) override;
    void suspend() override;
    void resume() override;
    void stop() override;
    qint64 processedFrames() const override { return m_processed; }

    bool isRunning() const { return m_running; }
    bool isSuspended() const { return m_suspended; }
    media::PcmFormat format() const { return m_format; }
    void fail(const QString& error);

  private:
    void arm();
    void tick();

    QString m_startError;
    // Not owned; when non-null, each tick appends the pulled samples to it. The backend passes its
    // own played vector.
    std::vector<qint16>* m_played;
    media::PcmFormat m_format;
    // Not owned; it is read on every tick until stop or until the source runs out.
    QIODevice* m_source = nullptr;
    bool m_running = false;
    bool m_suspended = false;
    double m_base = 0;
    qint64 m_baseFrames = 0;
    qint64 m_processed = 0;
};

class FakeAudioBackend : public media::AudioBackend {
  public:
    // A 440 Hz tone on the left, 660 Hz on the right, at half scale.
    static qint16 tone(qint64 frame, int channel);

    bool inputAvailable = true;
    // setCategory returns this as is, whatever category is asked for.
    std::optional<media::AudioSessionError> categoryError;
    // setActive returns this for both true and false.
    std::optional<media::AudioSessionError> activeError;
    QString inputStartError;  // non-empty: the microphone refuses to start
    QString outputStartError; // non-empty: the speaker refuses to start
    FakeAudioInput::Signal signal = tone;
    // Shared by all outputs the backend makes, so it keeps growing across outputs.
    std::vector<qint16> played; // every sample any output pulled

    bool isInputAvailable() const override { return inputAvailable; }
    std::optional<media::AudioSessionError> setCategory(media::AudioSessionCategory) override {
        return categoryError;
    }
    std::optional<media::AudioSessionError> setActive(bool) override { return activeError; }
    std::unique_ptr<media::AudioInput> makeInput() override;
    std::unique_ptr<media::AudioOutput> makeOutput() override;

    FakeAudioInput* lastInput() const { return m_input; }
    FakeAudioOutput* lastOutput() const { return m_output; }

  private:
    // Becomes null once the device is destroyed, so lastInput returns nullptr rather than a
    // dangling pointer.
    QPointer<FakeAudioInput> m_input;
    QPointer<FakeAudioOutput> m_output;
};
