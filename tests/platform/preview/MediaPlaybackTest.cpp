/*
 * Plays real media files through the preview widget on the back end the program picks. The fixture
 * writes test files to the documents folder with an external ffmpeg or the program's CAF writer.
 * It then opens one file at a time in a fresh PreviewWidget and hands back its media page. Tests
 * wait on that page's QMediaPlayer for loading, length, video and playback, and check the messages
 * shown when a file cannot play, no speaker exists or no back end is available.
 */
#include "media/CafWriter.h"
#include "media/MediaBackend.h"
#include "preview/MediaPreviewItem.h"
#include "preview/PreviewDataSource.h"
#include "preview/PreviewWidget.h"
#include "support/AudioTestTools.h"
#include "support/PagewickTest.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QProcess>
#include <QTest>
#include <QVideoWidget>

using namespace preview;

namespace {

// Media pages on the back end the program chooses at start-up, with files made by the
// distribution's ffmpeg (and our own CAF writer) in each format a user is likely to have.
class MediaPlaybackTest : public PagewickTest {
  protected:
    // The widget goes first so its page and player are gone before the override is cleared;
    // nullopt drops whatever availability a test forced.
    void TearDown() override {
        m_widget.reset();
        media::MediaBackend::overrideAvailability(std::nullopt);
        PagewickTest::TearDown();
    }
    // Builds a one-second 440 Hz sine from lavfi, plus a 160x120 test pattern at 10 frames per
    // second in yuv420p for video; codecArgs choose the encoders and -y overwrites. A failed or
    // over-30-second run is reported with ffmpeg's errors, but the path is still returned so the
    // case carries on.
    QString encode(const QString& name, const QStringList& codecArgs, bool video = false) {
        const QString path = documents() + "/" + name;
        QStringList args{"-hide_banner", "-loglevel", "error", "-y",
                         "-f",           "lavfi",     "-i",    "sine=frequency=440:duration=1"};
        if (video)
            args << "-f"
                 << "lavfi"
                 << "-i"
                 << "testsrc=size=160x120:rate=10:duration=1"
                 << "-pix_fmt"
                 << "yuv420p";
        args << codecArgs << path;
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", args);
        EXPECT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0)
            << name.toStdString() << ": " << ffmpeg.readAllStandardError().toStdString();
        return path;
    }
    QString recording(const QString& name) {
        const QString path = documents() + "/" + name;
        media::CafWriter writer;
        // Each of open, write and finish is expected to succeed, in that order.
        EXPECT_TRUE(writer.open(path, 44100, 2));
        const auto samples = audiotest::sine(44100, 440, 0.5);
        EXPECT_TRUE(writer.write(samples));
        EXPECT_TRUE(writer.finish());
        return path;
    }
    // Each call replaces the earlier widget; the cast yields null when the path did not get a
    // media page.
    MediaPreviewItem* show(const QString& path) {
        m_source.paths = {path};
        m_widget = std::make_unique<PreviewWidget>();
        m_widget->resize(768, 1024);
        m_widget->setDataSource(&m_source);
        m_widget->show();
        return qobject_cast<MediaPreviewItem*>(m_widget->currentItemWidget());
    }

    ListPreviewDataSource m_source;
    std::unique_ptr<PreviewWidget> m_widget;
};

TEST_F(MediaPlaybackTest, TheChosenBackEndIsInstalled) {
    EXPECT_EQ(media::MediaBackend::name(), "ffmpeg");
    EXPECT_TRUE(media::MediaBackend::isAvailable()) << "the package list must install the media plugin";
}

TEST_F(MediaPlaybackTest, CommonFormatsLoadWithTheirLength) {
    const struct {
        QString path;
        bool video;
    } cases[] = {
        {encode("song.mp3", {"-c:a", "libmp3lame"}), false},
        {encode("voice.m4a", {"-c:a", "aac"}), false},
        {encode("tone.wav", {"-c:a", "pcm_s16le"}), false},
        {recording("Recording.caf"), false},
        {encode("clip.mp4", {"-c:v", "libx264", "-c:a", "aac", "-shortest"}, true), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto* item = show(c.path);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->player(), nullptr);
        QMediaPlayer* player = item->player();
        // Waits up to 15 seconds for loading or an error, so a failed load ends the wait early and
        // shows up in the next check.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return player->mediaStatus() == QMediaPlayer::LoadedMedia ||
                       player->error() != QMediaPlayer::NoError;
            },
            15000));
        EXPECT_EQ(player->error(), QMediaPlayer::NoError) << player->errorString().toStdString();
        // The ffmpeg sources last one second; the floor of 800 ms allows for rounding in the
        // reported length.
        EXPECT_GT(player->duration(), 800);
        EXPECT_EQ(player->hasVideo(), c.video);
        // Only the clip with pictures gets a video widget on its page.
        EXPECT_EQ(item->findChild<QVideoWidget*>() != nullptr, c.video);
        EXPECT_TRUE(item->message().isEmpty()) << item->message().toStdString();
        item->togglePlayback();
        // Video files skip this branch and are expected to play even without a speaker.
        if (!c.video && QMediaDevices::defaultAudioOutput().isNull()) {
            // Sound with nowhere to go: said plainly, nothing started.
            EXPECT_EQ(item->message(), "No speaker is available.");
            EXPECT_EQ(player->playbackState(), QMediaPlayer::StoppedState);
            continue;
        }
        // A position past 100 ms proves sound ran; the second toggle must pause, not stop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() > 100; }, 15000)) << "it plays";
        item->togglePlayback();
        EXPECT_EQ(player->playbackState(), QMediaPlayer::PausedState);
    }
}

TEST_F(MediaPlaybackTest, AFileThatIsNotMediaSaysItCannotBePlayed) {
    auto* item = show(makeFile(documents() + "/song.mp3", "not really audio"));
    ASSERT_NE(item, nullptr);
    // The message only appears once loading has failed, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item->message().isEmpty(); }, 15000));
    EXPECT_EQ(item->message(), "This file cannot be played.");
    item->togglePlayback(); // nothing to play: stays quiet
    EXPECT_NE(item->player()->playbackState(), QMediaPlayer::PlayingState);
}

TEST_F(MediaPlaybackTest, WithoutABackEndTheMediaPageSaysSoAndMakesNoPlayer) {
    // With the back end forced off, neither the audio nor the video file gets a player, whatever
    // it holds.
    media::MediaBackend::overrideAvailability(false);
    for (const QString& name : {QStringLiteral("song.mp3"), QStringLiteral("clip.mp4")}) {
        auto* item = show(makeFile(documents() + "/" + name, "data"));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->player(), nullptr);
        EXPECT_EQ(item->message(), "This file cannot be played.");
        // Toggling with no player and drawing the page must both go through.
        item->togglePlayback();
        EXPECT_FALSE(m_widget->grab().isNull());
    }
}

} // namespace
