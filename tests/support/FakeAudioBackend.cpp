/*
 * Fakes a microphone and a speaker that run on a repeating 10 ms run-loop timer and the monotonic
 * clock. start records the format and arms the timer, and each tick works out how many frames the
 * time since the last arming owes. The input makes those frames through its signal callback, while
 * the output pulls them from its source device. suspend, stop and fail cancel the timer by its
 * tag, and resume arms it again. The backend builds each device from its own settings and keeps a
 * pointer to the newest one.
 */
#include "support/FakeAudioBackend.h"

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"

#include <QIODevice>
#include <cmath>
#include <cstring>

namespace {

constexpr double kStep = 0.01;
// Lets cancel(this, kTickTag) stop just this object's tick loop.
const QString kTickTag = QStringLiteral("tick");

// Counts from a base point rather than per tick, so rounding does not drift: 0.25 s after the base
// at 44100 Hz gives baseFrames + 11025.
qint64 framesDue(double base, qint64 baseFrames, int rate) {
    return baseFrames + qint64(std::llround((fnd::Clock::monotonic() - base) * rate));
}

} // namespace

FakeAudioInput::FakeAudioInput(Signal signal, QString startError)
    : m_signal(std::move(signal)), m_startError(std::move(startError)) {}

bool FakeAudioInput::start(const media::PcmFormat& format, QString& error) {
    if (!m_startError.isEmpty()) {
        error = m_startError;
        return false;
    }
    m_format = format;
    m_running = true;
    m_suspended = false;
    m_produced = 0;
    arm();
    return true;
}

void FakeAudioInput::arm() {
    // Re-basing at the current time and frame count keeps the time spent suspended from being owed
    // as one burst on resume.
    m_base = fnd::Clock::monotonic();
    m_baseFrames = m_produced;
    fnd::RunLoop::every(
        this, kStep, [this] { tick(); }, kTickTag);
}

void FakeAudioInput::tick() {
    const qint64 due = framesDue(m_base, m_baseFrames, m_format.sampleRate) - m_produced;
    if (due <= 0)
        return;
    std::vector<qint16> samples(size_t(due * m_format.channels));
    for (qint64 f = 0; f < due; ++f)
        for (int c = 0; c < m_format.channels; ++c)
            samples[size_t(f * m_format.channels + c)] = m_signal(m_produced + f, c);
    // Counted before the callback runs, so a callback that reads framesProduced sees the new
    // total.
    m_produced += due;
    if (onSamples)
        onSamples(samples);
}

void FakeAudioInput::suspend() {
    if (!m_running || m_suspended)
        return;
    m_suspended = true;
    fnd::RunLoop::cancel(this, kTickTag);
}

void FakeAudioInput::resume() {
    if (!m_running || !m_suspended)
        return;
    m_suspended = false;
    arm();
}

void FakeAudioInput::stop() {
    m_running = false;
    fnd::RunLoop::cancel(this, kTickTag);
}

void FakeAudioInput::fail(const QString& error) {
    stop();
    if (onError)
        onError(error);
}

FakeAudioOutput::FakeAudioOutput(QString startError, std::vector<qint16>* played)
    : m_startError(std::move(startError)), m_played(played) {}

bool FakeAudioOutput::start(const media::PcmFormat& format, QIODevice* source, QString& error) {
    if (!m_startError.isEmpty()) {
        error = m_startError;
        return false;
    }
    m_format = format;
    m_source = source;
    m_running = true;
    m_suspended = false;
    m_processed = 0;
    arm();
    return true;
}

void FakeAudioOutput::arm() {
    m_base = fnd::Clock::monotonic();
    m_baseFrames = m_processed;
    fnd::RunLoop::every(
        this, kStep, [this] { tick(); }, kTickTag);
}

void FakeAudioOutput::tick() {
    const qint64 due = framesDue(m_base, m_baseFrames, m_format.sampleRate) - m_processed;
    if (due <= 0)
        return;
    QByteArray bytes(due * m_format.bytesPerFrame(), Qt::Uninitialized);
    // A read error (-1) counts as nothing read, and the division drops a partial frame at the end.
    const qint64 got = std::max<qint64>(m_source->read(bytes.data(), bytes.size()), 0);
    const qint64 frames = got / m_format.bytesPerFrame();
    // Only frames the source really delivered advance the count, so a short source slows
    // processedFrames instead of adding silence.
    m_processed += frames;
    if (m_played) {
        const size_t old = m_played->size();
        m_played->resize(old + size_t(frames * m_format.channels));
        std::memcpy(m_played->data() + old, bytes.constData(), size_t(frames * m_format.bytesPerFrame()));
    }
    // Drained only when the source both fell short and reports its end; a short read from a source
    // not at its end just waits for the next tick.
    if (frames < due && m_source->atEnd()) {
        fnd::RunLoop::cancel(this, kTickTag);
        if (onDrained)
            onDrained();
    }
}

void FakeAudioOutput::suspend() {
    if (!m_running || m_suspended)
        return;
    m_suspended = true;
    fnd::RunLoop::cancel(this, kTickTag);
}

void FakeAudioOutput::resume() {
    if (!m_running || !m_suspended)
        return;
    m_suspended = false;
    arm();
}

void FakeAudioOutput::stop() {
    m_running = false;
    fnd::RunLoop::cancel(this, kTickTag);
}

void FakeAudioOutput::fail(const QString& error) {
    stop();
    if (onError)
        onError(error);
}

qint16 FakeAudioBackend::tone(qint64 frame, int channel) {
    // Every channel other than 0 gets 660 Hz; the phase assumes 44100 frames per second.
    const double hz = channel == 0 ? 440.0 : 660.0;
    return qint16(std::lround(16384.0 * std::sin(2.0 * M_PI * hz * double(frame) / 44100.0)));
}

std::unique_ptr<media::AudioInput> FakeAudioBackend::makeInput() {
    auto input = std::make_unique<FakeAudioInput>(signal, inputStartError);
    // Kept so tests can reach the device after ownership has passed to the caller.
    m_input = input.get();
    return input;
}

std::unique_ptr<media::AudioOutput> FakeAudioBackend::makeOutput() {
    auto output = std::make_unique<FakeAudioOutput>(outputStartError, &played);
    m_output = output.get();
    return output;
}
