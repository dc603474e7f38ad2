#pragma once
#include "media/AudioInput.h"
#include "media/CafWriter.h"
#include "media/PowerMeter.h"
#include "media/RecordSettings.h"

#include <QObject>
#include <QString>
#include <memory>

namespace media {

class AudioRecorderDelegate;

// Records the microphone (the current AudioBackend's input) into an IMA4 CAF file,
// encoding as the sound arrives. Time is the amount of sound taken: a pause takes
// none. Callbacks go to the delegate from the run loop.
//
//   auto r = AudioRecorder::create(path, RecordSettings{}, &error);
//   r->setDelegate(this); r->prepareToRecord(); r->setMeteringEnabled(true);
//   r->recordForDuration(1e10);   ... r->pause(); r->resume(); ... r->stop();
class AudioRecorder : public QObject {
  public:
    // Null with `error` (a user-readable text) when the settings are not supported
    // or the file cannot be made where asked.
    static std::unique_ptr<AudioRecorder> create(const QString& path, const RecordSettings& settings,
                                                 QString* error = nullptr);
    // Closes an open take without telling the delegate.
    ~AudioRecorder() override;

    void setDelegate(AudioRecorderDelegate* delegate) { m_delegate = delegate; }
    AudioRecorderDelegate* delegate() const { return m_delegate; }
    QString path() const { return m_path; }
    const RecordSettings& settings() const { return m_settings; }

    // Creates (replaces) the file, ready to take sound.
    bool prepareToRecord();
    // Starts, or resumes after pause(). False when the file or the input cannot start;
    // stop() then reports finished(false).
    bool record();
    // Records until `seconds` of sound are taken, then stops by itself.
    bool recordForDuration(double seconds);
    void pause();
    bool resume();
    // Ends the take: the file is completed and the delegate hears finished.
    void stop();

    bool isRecording() const { return m_state == State::Recording; }
    bool isPaused() const { return m_state == State::Paused; }
    // Seconds of sound in the take while recording or paused; 0 otherwise.
    double currentTime() const;
    QString lastError() const { return m_error; }

    void setMeteringEnabled(bool enabled);
    bool isMeteringEnabled() const { return m_metering; }
    // Takes a new reading of the sound since the previous one.
    void updateMeters();
    float averagePowerForChannel(int channel) const;
    float peakPowerForChannel(int channel) const;

  private:
    enum class State { Idle, Prepared, Recording, Paused, Halted, Stopped };

    AudioRecorder(const QString& path, const RecordSettings& settings);
    bool startInput();
    bool failToStart();
    void takeSamples(std::span<const qint16> samples);
    void halt(const QString& error);
    void stopInputLater();
    void closeTake();
    void reportFinished(bool success);

    QString m_path;
    RecordSettings m_settings;
    AudioRecorderDelegate* m_delegate = nullptr;
    State m_state = State::Idle;
    CafWriter m_writer;
    std::unique_ptr<AudioInput> m_input;
    qint64 m_limitFrames = -1; // -1: no limit
    bool m_failed = false;     // this take could not start or broke off
    bool m_metering = false;
    PowerMeter m_meter;
    QString m_error;
};

} // namespace media
