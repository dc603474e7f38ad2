/*
 * Records into a CAF file through a state machine. create checks the settings and the target
 * location, and prepareToRecord opens the writer. startInput asks the current backend for an
 * input, whose samples pass through takeSamples into the writer and the meter. A take ends through
 * stop, through a duration limit reached in takeSamples, or through halt on a write or capture
 * error. Delegate calls always go through the run loop. An input that may be calling back is
 * stopped later rather than destroyed during its own call. m_failed carries a failed start or a
 * break-off until the finish is reported.
 */
#include "media/AudioRecorder.h"

#include "media/AudioBackend.h"
#include "media/AudioRecorderDelegate.h"

#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <QFileInfo>
#include <cmath>
#include <limits>

namespace media {
namespace {

QString text(const char* key) {
    return fnd::Localized::string(QString::fromLatin1(key));
}

// Only IMA4 is accepted, at a whole sample rate from 8000 to 192000 Hz, with one or two channels
// of 16-bit integer samples; 44100.5 Hz or 3 channels is refused.
bool supported(const RecordSettings& s) {
    return s.formatID == RecordSettings::kFormatIma4 && std::isfinite(s.sampleRate) && s.sampleRate >= 8000 &&
           s.sampleRate <= 192000 && s.sampleRate == std::floor(s.sampleRate) && s.numberOfChannels >= 1 &&
           s.numberOfChannels <= 2 && s.linearPCMBitDepth == 16 && !s.linearPCMIsFloat;
}

} // namespace

std::unique_ptr<AudioRecorder> AudioRecorder::create(const QString& path, const RecordSettings& settings,
                                                     QString* error) {
    auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!supported(settings))
        return refuse(text("audio_error_format_unsupported"));
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    // A file that already exists must itself be writable; otherwise the folder must be, since the
    // writer will create the file there.
    const bool writable = file.exists() ? file.isWritable() : folder.isWritable();
    if (path.isEmpty() || file.isDir() || !folder.isDir() || !writable)
        return refuse(text("audio_error_file_location"));
    return std::unique_ptr<AudioRecorder>(new AudioRecorder(path, settings));
}

AudioRecorder::AudioRecorder(const QString& path, const RecordSettings& settings)
    : m_path(path), m_settings(settings) {
    m_meter.reset(settings.numberOfChannels);
}

AudioRecorder::~AudioRecorder() {
    m_delegate = nullptr;
    closeTake();
}

bool AudioRecorder::prepareToRecord() {
    if (m_state == State::Recording || m_state == State::Paused || m_state == State::Prepared)
        return true;
    // Completes any earlier take, for example after Halted or Stopped, and clears its failure and
    // limit before the new file replaces it.
    closeTake();
    m_failed = false;
    m_error.clear();
    m_limitFrames = -1;
    if (!m_writer.open(m_path, m_settings.sampleRate, m_settings.numberOfChannels)) {
        fnd::Log::error(QStringLiteral("recorder: cannot create file: %1").arg(m_writer.errorString()));
        m_error = text("audio_error_write_failed");
        return false;
    }
    m_meter.reset(m_settings.numberOfChannels);
    m_state = State::Prepared;
    return true;
}

bool AudioRecorder::record() {
    if (m_state == State::Recording)
        return true;
    if (m_state == State::Paused)
        return resume();
    if (!prepareToRecord())
        return failToStart();
    return startInput();
}

bool AudioRecorder::failToStart() {
    // stop() then reports this take as unsuccessful.
    m_state = State::Halted;
    m_failed = true;
    return false;
}

bool AudioRecorder::recordForDuration(double seconds) {
    if (!(seconds > 0) || m_state == State::Recording || m_state == State::Paused)
        return false;
    const double frames = std::ceil(seconds * m_settings.sampleRate);
    const double most = double(std::numeric_limits<qint64>::max() / 2);
    if (!prepareToRecord())
        return failToStart();
    // A frame count at or beyond half the qint64 range means no limit (-1) rather than a
    // conversion that could overflow. For example, 2 s at 44100 Hz gives a limit of 88200 frames.
    m_limitFrames = frames < most ? qint64(frames) : -1;
    return startInput();
}

bool AudioRecorder::startInput() {
    m_input = AudioBackend::current().makeInput();
    m_input->onSamples = [this](std::span<const qint16> samples) { takeSamples(samples); };
    m_input->onError = [this](const QString& error) {
        if (m_state == State::Recording || m_state == State::Paused)
            halt(error);
    };
    QString error;
    const PcmFormat format{int(m_settings.sampleRate), m_settings.numberOfChannels};
    if (!m_input->start(format, error)) {
        m_input.reset();
        m_error = error;
        return failToStart();
    }
    m_state = State::Recording;
    return true;
}

void AudioRecorder::takeSamples(std::span<const qint16> samples) {
    if (m_state != State::Recording)
        return;
    const size_t channels = size_t(m_settings.numberOfChannels);
    if (m_limitFrames >= 0) {
        const qint64 left = m_limitFrames - m_writer.framesWritten();
        // Trims a buffer to what the limit still allows: with 100 frames left in stereo, a
        // 512-sample buffer is cut to 200 samples.
        samples = samples.first(std::min(samples.size(), size_t(std::max<qint64>(left, 0)) * channels));
    }
    if (m_metering)
        m_meter.add(samples);
    if (!m_writer.write(samples)) {
        fnd::Log::error(QStringLiteral("recorder: write failed: %1").arg(m_writer.errorString()));
        halt(text("audio_error_write_failed"));
        return;
    }
    if (m_limitFrames >= 0 && m_writer.framesWritten() >= m_limitFrames) {
        // The input called us: let it return before it is torn down.
        m_state = State::Stopped;
        stopInputLater();
        // The take is closed at once, so the file is complete by the time the delegate hears
        // finished.
        closeTake();
        reportFinished(!m_failed);
    }
}

void AudioRecorder::halt(const QString& error) {
    // Halted keeps m_failed set, so a later stop still reports finished(false), and the file keeps
    // what was written before the error.
    m_state = State::Halted;
    m_failed = true;
    m_error = error;
    stopInputLater();
    closeTake();
    fnd::RunLoop::after(this, 0, [this, error] {
        if (m_delegate)
            m_delegate->recorderEncodeError(*this, error);
    });
}

void AudioRecorder::stopInputLater() {
    if (!m_input)
        return;
    m_input->onSamples = nullptr;
    m_input->onError = nullptr;
    // Moved into a shared_ptr so the deferred lambda owns the input, which outlives the callback
    // it may be inside right now.
    std::shared_ptr<AudioInput> input(std::move(m_input));
    fnd::RunLoop::after(this, 0, [input] { input->stop(); });
}

void AudioRecorder::closeTake() {
    // When stopInputLater has run first, as in takeSamples and halt, m_input is already empty and
    // only the writer is finished here.
    if (m_input) {
        m_input->onSamples = nullptr;
        m_input->onError = nullptr;
        m_input->stop();
        m_input.reset();
    }
    if (m_writer.isOpen() && !m_writer.finish()) {
        fnd::Log::error(QStringLiteral("recorder: cannot complete file: %1").arg(m_writer.errorString()));
        // A failed finish turns even a clean take into a failure, which the following finished
        // report carries.
        m_failed = true;
        m_error = text("audio_error_write_failed");
    }
}

void AudioRecorder::pause() {
    if (m_state != State::Recording)
        return;
    m_input->suspend();
    m_state = State::Paused;
}

bool AudioRecorder::resume() {
    if (m_state != State::Paused)
        return m_state == State::Recording;
    m_input->resume();
    m_state = State::Recording;
    return true;
}

void AudioRecorder::stop() {
    switch (m_state) {
    // A Prepared take with no input started also ends here: the file is completed and the finish
    // is reported.
    case State::Prepared:
    case State::Recording:
    case State::Paused:
    case State::Halted:
        m_state = State::Stopped;
        closeTake();
        reportFinished(!m_failed);
        break;
    case State::Idle:
    case State::Stopped:
        break;
    }
    m_limitFrames = -1;
}

void AudioRecorder::reportFinished(bool success) {
    fnd::RunLoop::after(this, 0, [this, success] {
        if (m_delegate)
            m_delegate->recorderFinished(*this, success);
    });
}

double AudioRecorder::currentTime() const {
    if (m_state != State::Recording && m_state != State::Paused)
        return 0;
    // Counted from frames written, so pauses add nothing: 22050 frames at 44100 Hz is 0.5 s.
    return double(m_writer.framesWritten()) / m_settings.sampleRate;
}

void AudioRecorder::setMeteringEnabled(bool enabled) {
    if (enabled && !m_metering)
        m_meter.reset(m_settings.numberOfChannels);
    m_metering = enabled;
}

void AudioRecorder::updateMeters() {
    if (m_metering)
        m_meter.update();
}

float AudioRecorder::averagePowerForChannel(int channel) const {
    return m_metering ? m_meter.averagePower(channel) : PowerMeter::kSilence;
}

float AudioRecorder::peakPowerForChannel(int channel) const {
    return m_metering ? m_meter.peakPower(channel) : PowerMeter::kSilence;
}

} // namespace media
