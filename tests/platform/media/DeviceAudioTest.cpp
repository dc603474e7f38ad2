/*
 * Checks that the audio classes answer cleanly on a machine with no default microphone or speaker.
 * Each test skips where that device exists. Otherwise the start call must fail with the localized
 * no-device message. Once pending run-loop work has run, the delegate log must hold exactly one
 * unsuccessful-finish event.
 */
#include "AudioEventLog.h"

#include "media/AudioPlayer.h"
#include "media/AudioRecorder.h"
#include "media/AudioSession.h"
#include "media/CafWriter.h"

#include "foundation/Localized.h"
#include "support/PagewickTest.h"

#include <QAudioDevice>
#include <QMediaDevices>

using namespace media;

namespace {

// The real devices. A machine without them (CI) is normal and must be answered
// cleanly; with them, this only checks that the answers agree.
class DeviceAudioTest : public PagewickTest {
  protected:
    AudioEventLog log;
};

TEST_F(DeviceAudioTest, MissingMicrophoneIsAnsweredCleanly) {
    const bool present = !QMediaDevices::defaultAudioInput().isNull();
    // This comparison runs before the skip, so it is checked on machines both with and without a
    // microphone.
    EXPECT_EQ(AudioSession::sharedInstance().isInputAvailable(), present);
    if (present)
        GTEST_SKIP() << "this machine has a microphone";

    auto recorder = AudioRecorder::create(home() + "/take.caf", RecordSettings{});
    ASSERT_TRUE(recorder);
    recorder->setDelegate(&log);
    // 1e10 seconds asks for an effectively unbounded take; without an input the call must still
    // fail at once.
    EXPECT_FALSE(recorder->recordForDuration(1e10));
    EXPECT_EQ(recorder->lastError(), fnd::Localized::string("audio_error_no_input"));
    recorder->stop();
    // The finish event reaches the delegate only when the test clock runs its pending work, so the
    // log is read after this.
    TestClock::runPending();
    EXPECT_EQ(log.events, QStringList{"recorder finished unsuccessfully"});
}

TEST_F(DeviceAudioTest, MissingSpeakerIsAnsweredCleanly) {
    if (!QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine has a speaker";
    CafWriter writer;
    ASSERT_TRUE(writer.open(home() + "/take.caf", 44100, 2));
    // 4410 frames of two interleaved channels, 0.1 s of silence at 44100 Hz, give the player a
    // valid file, so a failure can only come from the missing output.
    ASSERT_TRUE(writer.write(std::vector<qint16>(2 * 4410, 0)));
    ASSERT_TRUE(writer.finish());

    auto player = AudioPlayer::create(home() + "/take.caf");
    ASSERT_TRUE(player);
    player->setDelegate(&log);
    EXPECT_FALSE(player->play());
    EXPECT_EQ(player->lastError(), fnd::Localized::string("audio_error_no_output"));
    TestClock::runPending();
    EXPECT_EQ(log.events, QStringList{"player finished unsuccessfully"});
}

} // namespace
