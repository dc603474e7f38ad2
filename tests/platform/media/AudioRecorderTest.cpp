/*
 * Tests for AudioRecorder and the AudioSession singleton, run against FakeAudioBackend, whose
 * microphone yields FakeAudioBackend::tone or a signal the test sets, with time driven by
 * TestClock. Recorders come from makeRecorder, which makes AudioEventLog their delegate. The tests
 * drive record, pause, resume and stop by advancing the clock. They then check the recorder's
 * state, the logged delegate events and the CAF file, read back with CafReader. Finish reports
 * come from the run loop, so tests call TestClock::runPending after stop before checking events.
 */
#include "AudioEventLog.h"

#include "media/AudioPlayer.h"
#include "media/AudioRecorder.h"
#include "media/AudioSession.h"
#include "media/CafReader.h"

#include "foundation/Localized.h"
#include "support/AudioTestTools.h"
#include "support/FakeAudioBackend.h"
#include "support/FileSizeLimit.h"
#include "support/PagewickTest.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <tuple>

using namespace media;

namespace {

class AudioRecorderTest : public PagewickTest {
  protected:
    // Sits in a subfolder that does not exist yet, so a test using it must create the folder first
    // or create() refuses the path.
    QString take() const { return home() + "/Library/Application Support/pagewickesounds.caf"; }

    std::unique_ptr<AudioRecorder> makeRecorder(const QString& path) {
        QString error;
        auto recorder = AudioRecorder::create(path, RecordSettings{}, &error);
        EXPECT_TRUE(recorder) << error.toStdString();
        if (recorder)
            recorder->setDelegate(&log);
        return recorder;
    }

    // Returns -1 for a file CafReader cannot open, which keeps a missing file apart from an empty
    // take of 0 frames.
    static qint64 framesIn(const QString& path) {
        CafReader reader;
        return reader.open(path) ? reader.frameCount() : -1;
    }

    // The tone the fake microphone hears, from its first frame.
    static std::vector<qint16> heardTone(qint64 frames) {
        // Interleaved stereo, so frame f channel c sits at index f × 2 + c.
        std::vector<qint16> s(size_t(frames * 2));
        for (qint64 f = 0; f < frames; ++f)
            for (int c = 0; c < 2; ++c)
                s[size_t(f * 2 + c)] = FakeAudioBackend::tone(f, c);
        return s;
    }

    FakeAudioBackend backend;
    ScopedAudioBackend scoped{backend};
    AudioEventLog log;
};

TEST_F(AudioRecorderTest, CreateRefusesWhatItCannotRecord) {
    QDir().mkpath(home() + "/folder");
    struct Case {
        const char* name;
        RecordSettings settings;
        QString path;
        const char* errorKey;
    };
    // Starts from default settings and applies one change, so each case differs from a valid
    // setting in just one field.
    auto with = [](auto change) {
        RecordSettings s;
        change(s);
        return s;
    };
    const QString ok = home() + "/take.caf";
    const Case cases[] = {
        {"linear PCM", with([](RecordSettings& s) { s.formatID = caf::fourCC("lpcm"); }), ok,
         "audio_error_format_unsupported"},
        {"no sample rate", with([](RecordSettings& s) { s.sampleRate = 0; }), ok,
         "audio_error_format_unsupported"},
        {"rate not a number", with([](RecordSettings& s) { s.sampleRate = std::nan(""); }), ok,
         "audio_error_format_unsupported"},
        {"no channels", with([](RecordSettings& s) { s.numberOfChannels = 0; }), ok,
         "audio_error_format_unsupported"},
        {"float samples", with([](RecordSettings& s) { s.linearPCMIsFloat = true; }), ok,
         "audio_error_format_unsupported"},
        {"missing folder", RecordSettings{}, home() + "/nowhere/take.caf", "audio_error_file_location"},
        {"path is a folder", RecordSettings{}, home() + "/folder", "audio_error_file_location"},
        {"empty path", RecordSettings{}, QString(), "audio_error_file_location"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // Each bad case must fail in create() itself, before any file is touched, and report the
        // localized message for its class of fault.
        EXPECT_EQ(AudioRecorder::create(c.path, c.settings, &error), nullptr);
        EXPECT_EQ(error, fnd::Localized::string(c.errorKey));
    }
    EXPECT_NE(AudioRecorder::create(ok, RecordSettings{}), nullptr);
    EXPECT_FALSE(QFile::exists(ok)); // the file is made when preparing
}

TEST_F(AudioRecorderTest, SessionPassesOnTheMachinesAnswers) {
    auto& session = AudioSession::sharedInstance();
    // setCategory returns an optional error, so false here means it succeeded.
    EXPECT_FALSE(session.setCategory(AudioSessionCategory::PlayAndRecord));
    EXPECT_EQ(session.category(), AudioSessionCategory::PlayAndRecord);
    EXPECT_FALSE(session.setActive(true));
    EXPECT_TRUE(session.isActive());
    EXPECT_TRUE(session.isInputAvailable());

    // With an error set, the failed call reports the code and text the fake backend gave and
    // leaves the earlier category in place.
    backend.categoryError = AudioSessionError{"AudioSession", 560557684, "session busy"};
    const auto error = session.setCategory(AudioSessionCategory::Playback);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 560557684);
    EXPECT_EQ(error->description, "session busy");
    EXPECT_EQ(session.category(), AudioSessionCategory::PlayAndRecord);

    backend.inputAvailable = false;
    EXPECT_FALSE(session.isInputAvailable());
}

TEST_F(AudioRecorderTest, PauseAndResumeCountOnlyTheTimeRecorded) {
    // The parent folder must exist, or create() refuses the path as a bad location.
    QDir().mkpath(home() + "/Library/Application Support");
    auto recorder = makeRecorder(take());
    ASSERT_TRUE(recorder->prepareToRecord());
    EXPECT_EQ(framesIn(take()), 0); // prepared: an empty, valid file
    // A very large duration makes this an open-ended recording for the test's purposes.
    ASSERT_TRUE(recorder->recordForDuration(1e10));
    EXPECT_TRUE(recorder->isRecording());

    TestClock::advance(2.0);
    EXPECT_DOUBLE_EQ(recorder->currentTime(), 2.0);
    recorder->pause();
    EXPECT_TRUE(recorder->isPaused());
    EXPECT_FALSE(recorder->isRecording());
    TestClock::advance(5.0);
    // The five seconds spent paused do not count.
    EXPECT_DOUBLE_EQ(recorder->currentTime(), 2.0);
    ASSERT_TRUE(recorder->resume());
    TestClock::advance(1.5);
    EXPECT_DOUBLE_EQ(recorder->currentTime(), 3.5);

    // By the time the delegate hears of it, the take is a complete file to play.
    double playable = -1;
    // Runs inside the finish callback and opens the take right then. A duration of 3.5 proves the
    // file was complete before the delegate was told.
    log.afterRecorderFinished = [&] {
        if (auto player = AudioPlayer::create(take()))
            playable = player->duration();
    };
    recorder->stop();
    EXPECT_TRUE(log.events.isEmpty()); // told from the run loop, not from inside stop()
    TestClock::runPending();
    EXPECT_EQ(log.events, QStringList{"recorder finished"});
    EXPECT_DOUBLE_EQ(playable, 3.5);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->currentTime(), 0);

    // The take holds exactly the sound heard while not paused, without a gap.
    EXPECT_EQ(framesIn(take()), qint64(3.5 * 44100));
    // 3.5 s × 44100 = 154350 frames. Comparing against the tone from frame 0 at 30 dB SNR or
    // better shows the pause left no gap or offset.
    EXPECT_GE(audiotest::snrDb(heardTone(qint64(3.5 * 44100)), audiotest::decodeWithReader(take())), 30);
}

TEST_F(AudioRecorderTest, RecordForDurationStopsByItself) {
    auto recorder = makeRecorder(home() + "/short.caf");
    ASSERT_TRUE(recorder->recordForDuration(1.25));
    TestClock::advance(3.0);
    EXPECT_EQ(log.events, QStringList{"recorder finished"});
    EXPECT_FALSE(recorder->isRecording());
    // 1.25 s × 44100 = 55125 frames, cut exactly at the limit even though the clock ran on to 3 s.
    EXPECT_EQ(framesIn(home() + "/short.caf"), 55125);
    // The input was either never kept or has been stopped.
    EXPECT_TRUE(!backend.lastInput() || !backend.lastInput()->isRunning());

    // A new take replaces the old one, and has no limit of its own.
    ASSERT_TRUE(recorder->record());
    TestClock::advance(2.0);
    recorder->stop();
    TestClock::runPending();
    EXPECT_EQ(log.events, (QStringList{"recorder finished", "recorder finished"}));
    // The second take, 2 s × 44100 = 88200 frames, replaced the first rather than being added to
    // it.
    EXPECT_EQ(framesIn(home() + "/short.caf"), 88200);
}

TEST_F(AudioRecorderTest, MeteringReportsThePowerOfTheSound) {
    struct Case {
        const char* name;
        FakeAudioInput::Signal signal;
        float average, peak;
    };
    const Case cases[] = {
        {"half-scale tone", FakeAudioBackend::tone, -9.03f, -6.02f},
        {"silence", [](qint64, int) { return qint16(0); }, -160.0f, -160.0f},
        {"full-scale square", [](qint64 f, int) { return qint16(f % 2 ? -32768 : 32767); }, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.signal = c.signal;
        auto recorder = makeRecorder(home() + "/meter.caf");
        // With metering off, the reading stays at the −160 dB floor.
        EXPECT_EQ(recorder->averagePowerForChannel(0), -160.0f); // metering is off by default
        recorder->setMeteringEnabled(true);
        ASSERT_TRUE(recorder->record());
        TestClock::advance(0.5);
        recorder->updateMeters();
        for (int channel : {0, 1}) {
            EXPECT_NEAR(recorder->averagePowerForChannel(channel), c.average, 0.1);
            EXPECT_NEAR(recorder->peakPowerForChannel(channel), c.peak, 0.1);
        }
        // A reading covers only what came since the previous one.
        recorder->pause();
        recorder->updateMeters();
        // Nothing was captured while paused, so this reading after the first one is back at the
        // floor.
        EXPECT_EQ(recorder->peakPowerForChannel(0), -160.0f);
        recorder->stop();
    }
}

TEST_F(AudioRecorderTest, NoMicrophoneIsAnsweredCleanly) {
    backend.inputAvailable = false;
    backend.inputStartError = "No microphone is available.";
    EXPECT_FALSE(AudioSession::sharedInstance().isInputAvailable());

    auto recorder = makeRecorder(home() + "/none.caf");
    recorder->setMeteringEnabled(true);
    // With no input the recorder fails to start, keeps the backend's message as lastError, and
    // does not call the delegate yet.
    EXPECT_FALSE(recorder->recordForDuration(1e10));
    EXPECT_EQ(recorder->lastError(), "No microphone is available.");
    EXPECT_FALSE(recorder->isRecording());
    TestClock::advance(1.0);
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(recorder->currentTime(), 0);

    recorder->stop();
    TestClock::runPending();
    // A stop after a failed start still reports a finish, unsuccessful, and leaves the prepared
    // empty file of 0 frames.
    EXPECT_EQ(log.events, QStringList{"recorder finished unsuccessfully"});
    EXPECT_EQ(framesIn(home() + "/none.caf"), 0);
}

TEST_F(AudioRecorderTest, FailuresWhileRecordingKeepTheSoundSoFar) {
    // The microphone goes away after a second.
    auto recorder = makeRecorder(home() + "/cut.caf");
    ASSERT_TRUE(recorder->record());
    TestClock::advance(1.0);
    // Only the encode error is logged at this point; the finish report waits for stop().
    backend.lastInput()->fail("device gone");
    EXPECT_FALSE(recorder->isRecording());
    TestClock::advance(1.0);
    EXPECT_EQ(log.events, QStringList{"encode error: device gone"});
    // The one second captured before the failure stays in the file: 44100 frames.
    EXPECT_EQ(framesIn(home() + "/cut.caf"), 44100);
    recorder->stop();
    TestClock::runPending();
    EXPECT_EQ(log.events, (QStringList{"encode error: device gone", "recorder finished unsuccessfully"}));

    // The disk fills up while recording, or is full from the start.
    for (const auto& [name, path, started] : {std::tuple{"fills up", home() + "/big.caf", true},
                                              std::tuple{"full", QString("/dev/full"), false}}) {
        SCOPED_TRACE(name);
        log.events.clear();
        // 70 KiB holds about a thousand 68-byte packets, more than one second of audio, which is
        // why the check below expects over 44100 frames.
        const FileSizeLimit limit(70 * 1024);
        auto recorder = makeRecorder(path);
        EXPECT_EQ(recorder->record(), started);
        TestClock::advance(3.0);
        EXPECT_FALSE(recorder->isRecording());
        recorder->stop();
        TestClock::runPending();
        QStringList expected{"recorder finished unsuccessfully"};
        if (started)
            expected.prepend("encode error: " + fnd::Localized::string("audio_error_write_failed"));
        EXPECT_EQ(log.events, expected);
        EXPECT_EQ(recorder->lastError(), fnd::Localized::string("audio_error_write_failed"));
        if (started) { // what reached the disk is still a readable take
            EXPECT_GT(framesIn(path), 44100);
            // Only whole 64-frame packets reach the disk.
            EXPECT_EQ(framesIn(path) % 64, 0);
        }
    }
}

TEST_F(AudioRecorderTest, GoingAwayClosesTheTakeWithoutCallingBack) {
    auto recorder = makeRecorder(home() + "/gone.caf");
    ASSERT_TRUE(recorder->record());
    TestClock::advance(1.0);
    recorder->stop();
    // Destroying the recorder right after stop() drops the pending finish report.
    recorder.reset();
    TestClock::advance(1.0);
    EXPECT_TRUE(log.events.isEmpty());

    recorder = makeRecorder(home() + "/dropped.caf");
    ASSERT_TRUE(recorder->record());
    TestClock::advance(0.75);
    recorder.reset();
    TestClock::advance(1.0);
    EXPECT_TRUE(log.events.isEmpty());
    // Dropping a recorder that is still running still closes the take with the 0.75 × 44100 frames
    // captured so far.
    EXPECT_EQ(framesIn(home() + "/dropped.caf"), qint64(0.75 * 44100));
}

} // namespace
