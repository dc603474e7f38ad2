#pragma once
#include "media/AudioOutput.h"
#include "media/CafPcmStream.h"
#include "media/CafReader.h"

#include <QObject>
#include <QString>
#include <memory>

namespace media {

class AudioPlayerDelegate;

// Plays an IMA4 CAF file through the current AudioBackend's output. Callbacks go
// to the delegate from the run loop.
//
//   auto p = AudioPlayer::create(path, &error);   // null for a missing or damaged file
//   p->setDelegate(this); p->duration(); p->play(); p->currentTime(); p->pause(); p->stop();
class AudioPlayer : public QObject {
  public:
    static std::unique_ptr<AudioPlayer> create(const QString& path, QString* error = nullptr);
    ~AudioPlayer() override;

    void setDelegate(AudioPlayerDelegate* delegate) { m_delegate = delegate; }
    AudioPlayerDelegate* delegate() const { return m_delegate; }
    QString path() const { return m_path; }

    bool prepareToPlay() { return true; }
    // Starts or resumes. When the output cannot start it returns false and the
    // delegate hears finished(false), so a caller waiting for the end is not left hanging.
    bool play();
    void pause();
    // Halts and goes back to the start.
    void stop();

    bool isPlaying() const { return m_state == State::Playing; }
    double duration() const { return m_reader.duration(); }
    double currentTime() const;
    void setCurrentTime(double seconds);
    int numberOfChannels() const { return m_reader.channels(); }
    double sampleRate() const { return m_reader.sampleRate(); }
    QString lastError() const { return m_error; }

  private:
    enum class State { Stopped, Playing, Paused };

    explicit AudioPlayer(const QString& path);
    qint64 playedFrame() const;
    void releaseOutput();
    void drained();

    QString m_path;
    AudioPlayerDelegate* m_delegate = nullptr;
    State m_state = State::Stopped;
    CafReader m_reader;
    CafPcmStream m_stream{m_reader};
    std::unique_ptr<AudioOutput> m_output;
    qint64 m_startFrame = 0; // file position where the output started
    QString m_error;
};

} // namespace media
