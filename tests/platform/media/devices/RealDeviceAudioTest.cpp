/*
 * Runs the recorder, the player and the previewer's media page against a real sound server. That
 * server is a pulseaudio process started once per suite. Its null sink acts as the speaker, and a
 * source remapped from that sink's monitor acts as the microphone, so what is played is heard
 * back. SetUpTestSuite launches it inside a temporary home, and TearDownTestSuite stops it and
 * removes the folder. The waitFor helper pumps both the Qt event loop and the test clock, because
 * delegate events arrive only when the clock runs. Each test writes a 440 Hz tone, records while
 * it plays and checks the peak power the recorder meters.
 */
#include "../AudioEventLog.h"

#include "media/AudioPlayer.h"
#include "media/AudioRecorder.h"
#include "media/AudioSession.h"
#include "media/CafReader.h"
#include "media/CafWriter.h"
#include "preview/MediaPreviewItem.h"

#include "support/AudioTestTools.h"
#include "support/PagewickTest.h"

#include <QMediaPlayer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace media;

namespace {

// A private sound server with a silent speaker and a microphone that hears it, so the Qt Multimedia path runs
// for real on a machine without sound hardware. The server address is set before this process first asks for
// devices.
class RealDeviceAudioTest : public PagewickTest {
  protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        const QString socket = s_dir->path() + "/native";
        s_server = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME and XDG_RUNTIME_DIR point into the temporary folder, so the server keeps its state
        // and runtime files there.
        env.insert("HOME", s_dir->path());
        env.insert("XDG_RUNTIME_DIR", s_dir->path());
        env.remove(
            "DBUS_SESSION_BUS_ADDRESS"); // servers of tests running side by side must not claim one bus name
        s_server->setProcessEnvironment(env);
        s_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The flags keep the server in the foreground with no idle exit, no pid file and an empty
        // configuration (-F /dev/null). That leaves only the three loaded modules: the sink, the
        // source remapped from its monitor, and an anonymous unix socket at the path in socket.
        s_server->start("pulseaudio",
                        {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-F",
                         "/dev/null", "--log-level=error", "--load=module-null-sink sink_name=speaker",
                         "--load=module-remap-source master=speaker.monitor source_name=mic",
                         "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        // s_ready holds only if the process started and its socket appeared, each within ten
        // seconds; the tests assert on it so a missing pulseaudio gives a clear message.
        s_ready = s_server->waitForStarted(10000) &&
                  QTest::qWaitFor([&] { return QFileInfo(socket).exists(); }, 10000);
        // Set even when the start failed; the tests then stop on s_ready before touching any
        // device.
        qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
    }
    static void TearDownTestSuite() {
        if (s_server) {
            // terminate asks the server to end; kill follows only if it is still running after
            // five seconds, and the second wait lets the killed process be reaped.
            s_server->terminate();
            if (!s_server->waitForFinished(5000))
                s_server->kill();
            s_server->waitForFinished(5000);
        }
        // The process object is dropped before the temporary folder that holds its socket and
        // home.
        s_server.reset();
        s_dir.reset();
    }

    // Spins the real event loop, turning the virtual run loop too, until `done`.
    static bool waitFor(const std::function<bool()>& done) {
        // Returns false if done is still false after 15 s; done is asked again each time the event
        // loop and the test clock have run.
        return QTest::qWaitFor(
            [&] {
                TestClock::runPending();
                return done();
            },
            15000);
    }

    // Static so one server and one folder serve every test in the suite.
    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline std::unique_ptr<QProcess> s_server;
    static inline bool s_ready = false;
    AudioEventLog log;
};

TEST_F(RealDeviceAudioTest, WhatThePlayerPlaysTheRecorderHears) {
    ASSERT_TRUE(s_ready) << "the pulseaudio package is needed for this test";
    ASSERT_TRUE(AudioSession::sharedInstance().isInputAvailable());

    const QString tone = home() + "/tone.caf";
    CafWriter writer;
    ASSERT_TRUE(writer.open(tone, 44100, 2));
    // 1.5 s × 44100 = 66150 frames of a 440 Hz sine at half amplitude.
    ASSERT_TRUE(writer.write(audiotest::sine(qint64(1.5 * 44100), 440, 0.5)));
    ASSERT_TRUE(writer.finish());

    const QString take = home() + "/take.caf";
    auto recorder = AudioRecorder::create(take, RecordSettings{});
    ASSERT_TRUE(recorder);
    recorder->setDelegate(&log);
    // Metering is switched on so the polling loop below can read peak power; -160 is the floor the
    // loudest value starts from.
    recorder->setMeteringEnabled(true);
    ASSERT_TRUE(recorder->record()) << recorder->lastError().toStdString();

    auto player = AudioPlayer::create(tone);
    ASSERT_TRUE(player);
    player->setDelegate(&log);
    ASSERT_TRUE(player->play()) << player->lastError().toStdString();
    double furthest = 0;
    float loudest = -160;
    // Each poll keeps the furthest playback position and the loudest peak the microphone heard;
    // the wait ends at the first delegate event, which must be the player's finish.
    ASSERT_TRUE(waitFor([&] {
        furthest = std::max(furthest, player->currentTime());
        recorder->updateMeters();
        loudest = std::max(loudest, recorder->peakPowerForChannel(0));
        return !log.events.isEmpty();
    }));
    EXPECT_EQ(log.events, QStringList{"player finished"});
    // Playback must have been seen past 0.5 s but never beyond the tone's 1.5 s length.
    EXPECT_GT(furthest, 0.5);
    EXPECT_LE(furthest, 1.5);
    EXPECT_GT(loudest, -12.0f); // the tone peaks at -6 dB
    // The recorder ran throughout playback, so its take is already longer than a second.
    EXPECT_GT(recorder->currentTime(), 1.0);

    recorder->stop();
    // Stopping produces the recorder's own finish event, the log's second entry.
    ASSERT_TRUE(waitFor([&] { return log.events.size() == 2; }));
    EXPECT_EQ(log.events.last(), "recorder finished");
    CafReader reader;
    ASSERT_TRUE(reader.open(take));
    EXPECT_GT(reader.duration(), 1.0);
    const auto heard = audiotest::decodeWithReader(take);
    // A sample value above 8000 in the decoded take shows that the tone itself, not silence, was
    // recorded.
    EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 8000);
}

// The previewer's media page, on the back end chosen at start-up, reaches the speaker.
TEST_F(RealDeviceAudioTest, APreviewedRecordingIsHeardThroughTheSpeaker) {
    ASSERT_TRUE(s_ready) << "the pulseaudio package is needed for this test";
    const QString tone = home() + "/Meeting.caf";
    CafWriter writer;
    ASSERT_TRUE(writer.open(tone, 44100, 2));
    ASSERT_TRUE(writer.write(audiotest::sine(2 * 44100, 440, 0.5)));
    ASSERT_TRUE(writer.finish());

    auto recorder = AudioRecorder::create(home() + "/heard.caf", RecordSettings{});
    ASSERT_TRUE(recorder);
    recorder->setMeteringEnabled(true);
    ASSERT_TRUE(recorder->record()) << recorder->lastError().toStdString();

    preview::MediaPreviewItem page(tone, false);
    ASSERT_NE(page.player(), nullptr);
    // The page's player loads asynchronously; playback is toggled only once the media is loaded.
    ASSERT_TRUE(waitFor([&] { return page.player()->mediaStatus() == QMediaPlayer::LoadedMedia; }));
    page.togglePlayback();
    float loudest = -160;
    ASSERT_TRUE(waitFor([&] {
        recorder->updateMeters();
        loudest = std::max(loudest, recorder->peakPowerForChannel(0));
        // The wait ends either when the microphone hears the tone or when playback reaches its
        // end, so a silent run fails on the expectation below rather than on the timeout.
        return loudest > -12.0f || page.player()->mediaStatus() == QMediaPlayer::EndOfMedia;
    }));
    EXPECT_GT(loudest, -12.0f); // the tone peaks at -6 dB
    // An empty message means the page reported no problem; otherwise its text is printed with the
    // failure.
    EXPECT_TRUE(page.message().isEmpty()) << page.message().toStdString();
    recorder->stop();
}

} // namespace
