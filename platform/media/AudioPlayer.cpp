/*
 * Plays a CAF file by pulling PCM from a stream over the reader into an output made by the current
 * backend. Starting from Stopped, play creates a fresh output; pause and resume reuse it; stop and
 * setCurrentTime discard it. The output's drained and error callbacks never finish playback
 * themselves. They schedule a task tagged finish on the run loop, and that task releases the
 * output, rewinds and tells the delegate. Each path that starts or drops playback cancels that
 * task first.
 */
#include "media/AudioPlayer.h"

#include "media/AudioBackend.h"
#include "media/AudioPlayerDelegate.h"

#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace media {
namespace {

const QString kFinishTag = QStringLiteral("finish");

} // namespace

std::unique_ptr<AudioPlayer> AudioPlayer::create(const QString& path, QString* error) {
    std::unique_ptr<AudioPlayer> player(new AudioPlayer(path));
    if (!player->m_reader.open(path)) {
        fnd::Log::error(QStringLiteral("player: cannot open file: %1").arg(player->m_reader.errorString()));
        if (error)
            *error = fnd::Localized::string(QStringLiteral("audio_error_file_unreadable"));
        return nullptr;
    }
    // Unbuffered: a seek on the reader must not leave stale bytes in the stream.
    player->m_stream.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return player;
}

AudioPlayer::AudioPlayer(const QString& path) : m_path(path) {}

AudioPlayer::~AudioPlayer() {
    m_delegate = nullptr;
    if (m_output)
        m_output->stop();
}

bool AudioPlayer::play() {
    if (m_state == State::Playing)
        return true;
    if (m_state == State::Paused) {
        m_output->resume();
        m_state = State::Playing;
        return true;
    }
    // A finish still queued from the previous run would otherwise tell the delegate that this new
    // run has ended.
    fnd::RunLoop::cancel(this, kFinishTag);
    // After playing to the end the reader sits at the end, so playing again starts from the
    // beginning.
    if (m_reader.atEnd())
        m_reader.seek(0);
    m_stream.clearReadError();
    m_error.clear();
    // Frames the output reports are counted from here: starting at frame 44100 with 1000 frames
    // processed gives 45100.
    m_startFrame = m_reader.position();
    m_output = AudioBackend::current().makeOutput();
    m_output->onDrained = [this] { drained(); };
    m_output->onError = [this](const QString& error) {
        m_error = error;
        drained();
    };
    QString error;
    const PcmFormat format{int(std::lround(m_reader.sampleRate())), m_reader.channels()};
    if (!m_output->start(format, &m_stream, error)) {
        m_output.reset();
        m_error = error;
        // The failure is reported through the run loop rather than from inside play, so the
        // delegate is never called from within a player call.
        fnd::RunLoop::after(
            this, 0,
            [this] {
                if (m_delegate)
                    m_delegate->playerFinished(*this, false);
            },
            kFinishTag);
        return false;
    }
    m_state = State::Playing;
    return true;
}

void AudioPlayer::pause() {
    if (m_state != State::Playing)
        return;
    m_output->suspend();
    m_state = State::Paused;
}

void AudioPlayer::stop() {
    fnd::RunLoop::cancel(this, kFinishTag);
    releaseOutput();
    m_state = State::Stopped;
    m_reader.seek(0);
}

qint64 AudioPlayer::playedFrame() const {
    if (!m_output)
        return m_reader.position();
    // The output runs ahead of what is heard by its buffer: count what it played.
    return std::min(m_startFrame + m_output->processedFrames(), m_reader.frameCount());
}

double AudioPlayer::currentTime() const {
    return m_reader.sampleRate() > 0 ? double(playedFrame()) / m_reader.sampleRate() : 0;
}

void AudioPlayer::setCurrentTime(double seconds) {
    // The state is remembered before the output is dropped, so a seek keeps playing or stays
    // paused; a paused player is started and then at once paused again at the new place.
    const bool resume = m_state == State::Playing;
    const bool paused = m_state == State::Paused;
    fnd::RunLoop::cancel(this, kFinishTag);
    releaseOutput();
    m_state = State::Stopped;
    // Negative times clamp to 0. For example, 1.5 s at 44100 Hz seeks to frame 66150.
    m_reader.seek(qint64(std::llround(std::max(seconds, 0.0) * m_reader.sampleRate())));
    if (resume || paused) {
        play();
        if (paused)
            pause();
    }
}

void AudioPlayer::releaseOutput() {
    if (!m_output)
        return;
    m_output->onDrained = nullptr;
    m_output->onError = nullptr;
    m_output->stop();
    m_output.reset();
}

void AudioPlayer::drained() {
    // Called from inside the output: tear it down once that call has returned.
    if (m_output) {
        m_output->onDrained = nullptr;
        m_output->onError = nullptr;
    }
    fnd::RunLoop::after(
        this, 0,
        [this] {
            const bool readError = m_stream.hasReadError();
            const bool success = !readError && m_error.isEmpty();
            // The read error was sampled before this release, because the outcome must reflect the
            // run that just ended.
            releaseOutput();
            m_state = State::Stopped;
            m_reader.seek(0);
            if (readError) {
                m_error = fnd::Localized::string(QStringLiteral("audio_error_read_failed"));
                fnd::Log::error(QStringLiteral("player: read failed: %1").arg(m_reader.errorString()));
                if (m_delegate)
                    m_delegate->playerDecodeError(*this, m_error);
            }
            if (m_delegate)
                m_delegate->playerFinished(*this, success);
        },
        kFinishTag);
}

} // namespace media
