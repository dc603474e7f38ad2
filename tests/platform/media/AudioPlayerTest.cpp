/*
 * Tests for AudioPlayer playing a CAF take through FakeAudioBackend, with time driven by
 * TestClock. Each test builds a tone file with CafWriter and opens a player on it through
 * playerFor, which also makes AudioEventLog its delegate. The tests call play, pause, stop and
 * seek, advance the clock, and then check the position, the events logged and the samples the fake
 * speaker received. Finish and failure reports are posted rather than sent at once, so some checks
 * run TestClock::runPending first.
 */
#include "AudioEventLog.h"

#include "media/AudioPlayer.h"
#include "media/CafWriter.h"

#include "foundation/Localized.h"
#include "support/AudioTestTools.h"
#include "support/FakeAudioBackend.h"
#include "support/PagewickTest.h"

#include <QFile>

using namespace media;

namespace {

class AudioPlayerTest : public PagewickTest {
  protected:
    // A take of `seconds` of a tone, and a player for it.
    std::unique_ptr<AudioPlayer> playerFor(double seconds) {
        // Every call rewrites the same file, so each test works on one take at a time.
        file = home() + "/take.caf";
        CafWriter writer;
        EXPECT_TRUE(writer.open(file, 44100, 2));
        // Frames are whole seconds times the 44100 Hz rate, so 1.0 second gives 44100 stereo
        // frames of a 440 Hz tone.
        EXPECT_TRUE(writer.write(audiotest::sine(qint64(seconds * 44100), 440, 0.5)));
        EXPECT_TRUE(writer.finish());
        QString error;
        auto player = AudioPlayer::create(file, &error);
        EXPECT_TRUE(player) << error.toStdString();
        if (player)
            player->setDelegate(&log);
        return player;
    }

    QString file;
    // Declared before `scoped` because members are built in declaration order and `scoped` takes a
    // reference to it. They are destroyed in reverse order, so `scoped` goes first.
    FakeAudioBackend backend;
    ScopedAudioBackend scoped{backend};
    AudioEventLog log;
};

TEST_F(AudioPlayerTest, PlaysTheWholeTakeAndTellsTheEnd) {
    auto player = playerFor(1.0);
    EXPECT_DOUBLE_EQ(player->duration(), 1.0);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->currentTime(), 0);

    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    // The output is opened in the file's own format, 44100 Hz stereo, with no conversion.
    EXPECT_EQ(backend.lastOutput()->format(), (PcmFormat{44100, 2}));
    TestClock::advance(0.25);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.25);

    player->pause();
    EXPECT_FALSE(player->isPlaying());
    TestClock::advance(1.0);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.25);
    // Pausing reports nothing, and time spent paused does not move the position.
    EXPECT_TRUE(log.events.isEmpty());

    ASSERT_TRUE(player->play());
    TestClock::advance(0.5);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.75);
    // From 0.75, a further second passes the 1.0 end, so the take finishes inside this step.
    TestClock::advance(1.0);
    EXPECT_EQ(log.events, QStringList{"player finished"});
    EXPECT_FALSE(player->isPlaying());
    // After a natural finish the position is back at 0.
    EXPECT_EQ(player->currentTime(), 0);

    // Every frame reached the speaker once, in order.
    EXPECT_EQ(backend.played, audiotest::decodeWithReader(file));

    // Playing again starts from the beginning.
    backend.played.clear();
    ASSERT_TRUE(player->play());
    TestClock::advance(2.0);
    EXPECT_EQ(log.events, (QStringList{"player finished", "player finished"}));
    // One second of stereo is 44100 × 2 = 88200 samples, so the whole take played again from frame
    // 0.
    EXPECT_EQ(backend.played.size(), size_t(44100 * 2));
}

TEST_F(AudioPlayerTest, StopAndSeekMoveThePositionWithoutFinishing) {
    auto player = playerFor(2.0);
    ASSERT_TRUE(player->play());
    TestClock::advance(0.5);
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->currentTime(), 0);
    TestClock::advance(3.0);
    EXPECT_TRUE(log.events.isEmpty());

    player->setCurrentTime(1.5);
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.5);
    backend.played.clear();
    ASSERT_TRUE(player->play());
    TestClock::advance(0.25);
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.75);
    // The position goes from 1.75 back to 1.0 without a pause, so one more second plays, up to the
    // 2.0 end.
    player->setCurrentTime(1.0); // while playing: carries on from there
    EXPECT_TRUE(player->isPlaying());
    TestClock::advance(3.0);
    EXPECT_EQ(log.events, QStringList{"player finished"});
    // The 0.25 s played from 1.5 plus the 1.0 s after the seek gives 1.25 × 44100 × 2 = 110250
    // samples.
    EXPECT_EQ(backend.played.size(), size_t((0.25 + 1.0) * 44100 * 2));

    // A player that goes away while playing says nothing more.
    ASSERT_TRUE(player->play());
    TestClock::advance(0.5);
    // Destroying the player mid-play must drop its pending work, so the later clock advance logs
    // no second finish.
    player.reset();
    TestClock::advance(3.0);
    EXPECT_EQ(log.events, QStringList{"player finished"});
}

TEST_F(AudioPlayerTest, NoSpeakerEndsThePlayUnsuccessfully) {
    // Makes the fake output refuse to start, with this text as its error.
    backend.outputStartError = "No speaker is available.";
    auto player = playerFor(1.0);
    EXPECT_FALSE(player->play());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->lastError(), "No speaker is available.");
    EXPECT_TRUE(log.events.isEmpty());
    // The unsuccessful finish is posted, not sent from inside play(), so it only shows up once
    // pending work runs.
    TestClock::runPending();
    EXPECT_EQ(log.events, QStringList{"player finished unsuccessfully"});

    // The speaker breaking off midway ends it the same way.
    backend.outputStartError.clear();
    log.events.clear();
    ASSERT_TRUE(player->play());
    TestClock::advance(0.2);
    backend.lastOutput()->fail("speaker gone");
    TestClock::runPending();
    EXPECT_EQ(log.events, QStringList{"player finished unsuccessfully"});
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(AudioPlayerTest, FileCutShortWhilePlayingIsADecodeError) {
    auto player = playerFor(4.0);
    ASSERT_TRUE(player->play());
    TestClock::advance(0.2);
    // Keeps the 104-byte header plus 100 whole packets, 6400 frames or about 0.145 s, which is
    // already behind the 0.2 s play position. The next reads therefore fail.
    ASSERT_TRUE(QFile::resize(file, 104 + 100 * 68));
    TestClock::advance(6.0);
    EXPECT_EQ(log.events, (QStringList{"decode error: " + fnd::Localized::string("audio_error_read_failed"),
                                       "player finished unsuccessfully"}));
    EXPECT_FALSE(player->isPlaying());
}

} // namespace
