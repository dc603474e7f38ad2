/*
 * Tests for the audio recorder screen, driven through the app harness with a fake audio backend
 * and a test clock. Each test opens the recorder from the main list's toolbar, taps Record and
 * Play, and moves the clock forward. It then checks the button pictures, the time labels, the
 * level meter, the unsaved take in application support, and where a saved file ends up under
 * documents. SetUp launches the app and turns the "AUDIO" setting off. The tests show that this
 * setting chooses between saving under an automatic date name and saving through a name prompt.
 * The helpers that read or tap buttons use the screen stored by open(), so open() must run first.
 */
#include "viewers/AudioRecordViewController.h"
#include "foundation/Clock.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "media/CafReader.h"
#include "shared/AddNewFolderViewController.h"
#include "support/AppHarness.h"
#include "support/AudioTestTools.h"
#include "support/DisplayProbe.h"
#include "support/FakeAudioBackend.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "widgets/ProgressBar.h"

#include <QDir>
#include <QFile>

using fnd::Localized;
using fnd::Paths;

namespace {

// Looks up the localized text for a key, so expectations follow the current localization instead
// of fixed words.
QString key(const char* k) {
    return Localized::string(QLatin1String(k));
}

// backend is declared before scoped because scoped is built from it, and members are built in
// declaration order. The fake therefore exists whenever the recorder reaches the audio layer.
class AudioRecordViewControllerTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        launch();
        // With "AUDIO" off, Save opens the name prompt, as SavingByNameGoesThroughThePrompt relies
        // on. Tests that want date names turn it on themselves.
        settings().setBool("AUDIO", false);
    }

    static fnd::SettingsStore& settings() { return fnd::SettingsStore::standard(); }
    // Fixed location of the current unsaved take. Tests check whether it exists and count its
    // frames to see whether a take was kept, moved or discarded.
    static QString take() { return Paths::applicationSupport() + "/pagewickesounds.caf"; }

    // Taps the main list's Recorder toolbar button and takes the new top screen. It is stored in a
    // QPointer, so a test can later see the screen was destroyed when the pointer becomes null.
    AudioRecordViewController& open() {
        rootList().ToolbarButton(MTViewController::Recorder);
        auto* screen = qobject_cast<AudioRecordViewController*>(driver().topScreen());
        EXPECT_NE(screen, nullptr);
        recorder = screen;
        return *screen;
    }

    // The buttons as the user sees them: pictures, and whether Play and Save can be tapped.
    QString buttons() const {
        // Compares the button's current image with each named picture. "?" comes back when none
        // match, so an unexpected picture shows plainly in a failed expectation.
        const auto name = [](const ui::Button* b) {
            for (const auto& [file, word] : {std::pair{"record_btn.png", "record"},
                                             {"stop_btn.png", "stop"},
                                             {"play_btn.png", "play"},
                                             {"iphone_pause_btn.png", "pause"},
                                             {"iphone_resume_btn.png", "resume"}})
                if (b->image().image() == ui::Image::named(file).image())
                    return QString::fromLatin1(word);
            return QStringLiteral("?");
        };
        // On a fresh screen this yields "record | pause (off) | save (off)": Record shows its
        // record picture, Play shows pause and is disabled, and Save is disabled.
        return QStringLiteral("%1 | %2%3 | save%4")
            .arg(name(recorder->btnRecord), name(recorder->btnPlay),
                 recorder->btnPlay->isEnabled() ? "" : " (off)",
                 recorder->btnDone->isEnabled() ? "" : " (off)");
    }

    // Queued work started by the click runs before the test looks at the screen. A bare click()
    // leaves it pending, which some tests use on purpose.
    void tapRecord() {
        recorder->btnRecord->click();
        TestClock::runPending();
    }
    void tapPlay() {
        recorder->btnPlay->click();
        TestClock::runPending();
    }
    // Records `seconds` of the fake microphone's tone and stops.
    void recordTake(double seconds) {
        tapRecord();
        TestClock::advance(seconds);
        tapRecord();
    }
    // Gives an empty string when no alert is up, so a missing alert fails the comparison without
    // dereferencing null.
    QString alertTitle() const { return UiDriver::alert() ? UiDriver::alert()->title() : QString(); }

    // -1 means the file is missing or not readable as CAF, which keeps it apart from a readable
    // take of zero frames.
    static qint64 framesIn(const QString& path) {
        media::CafReader reader;
        return reader.open(path) ? reader.frameCount() : -1;
    }

    FakeAudioBackend backend;
    media::ScopedAudioBackend scoped{backend};
    QPointer<AudioRecordViewController> recorder;
};

TEST_F(AudioRecordViewControllerTest, RecordPausePlayAndSaveByDate) {
    AudioRecordViewController& screen = open();
    EXPECT_EQ(screen.title(), "Untitled.caf");
    EXPECT_EQ(screen.navigationController()->navigationBar()->tintColor(), QColor("#5193ce"));
    EXPECT_TRUE(screen.navigationController()->navigationBar()->backgroundImage().isNone());
    EXPECT_EQ(buttons(), "record | pause (off) | save (off)");
    EXPECT_FALSE(screen.playView->isVisible());

    tapRecord();
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_EQ(buttons(), "stop | pause | save (off)");
    EXPECT_EQ(screen.lblRecordTime->text(), "00:00:00");
    TestClock::advance(2.0);
    EXPECT_EQ(screen.lblRecordTime->text(), "00:00:02");
    EXPECT_TRUE(screen.levelMeter()->isVisible());
    // The meter maps 60 dB below full scale onto 0..1. A -9 dBFS tone therefore reads (60 - 9) /
    // 60 = 0.85.
    EXPECT_NEAR(screen.levelMeter()->progress(), (60 - 9.0) / 60, 0.05)
        << "a half-scale tone is about -9 dBFS";

    // A pause of any length does not move the clock; resuming counts on.
    tapPlay();
    EXPECT_EQ(buttons(), "stop | resume | save (off)");
    // While paused, 30 seconds pass, the label stays at two seconds and the meter drops to zero.
    TestClock::advance(30);
    EXPECT_EQ(screen.lblRecordTime->text(), "00:00:02");
    EXPECT_EQ(screen.levelMeter()->progress(), 0);
    tapPlay();
    EXPECT_EQ(buttons(), "stop | pause | save (off)");
    // After resuming, 2 s before the pause plus 61 s after it give 63 s, shown as "00:01:03".
    TestClock::advance(61.0);
    EXPECT_EQ(screen.lblRecordTime->text(), "00:01:03");

    tapRecord();
    EXPECT_EQ(buttons(), "record | play | save");
    EXPECT_FALSE(screen.levelMeter()->isVisible());
    // 63 s at 44100 frames per second is 2,778,300 frames. The 64-frame tolerance allows for where
    // the fake tone is cut at start and stop.
    EXPECT_NEAR(framesIn(take()), 63 * 44100, 64);

    tapPlay();
    EXPECT_EQ(buttons(), "record | stop | save");
    EXPECT_TRUE(screen.playView->isVisible());
    // The playback panel uses minutes and seconds ("01:03"), unlike the recording clock's hours,
    // minutes and seconds.
    EXPECT_EQ(screen.totalDuration->text(), "01:03");
    TestClock::advance(21.5);
    // At 21.5 s the label shows whole seconds only, and the bar stands at 21.5 / 63, about 0.34.
    EXPECT_EQ(screen.currentDuration->text(), "00:21");
    EXPECT_NEAR(screen.progressBar->progress(), 21.5 / 63, 0.01);
    tapPlay();
    EXPECT_EQ(buttons(), "record | play | save") << "paused";
    TestClock::advance(5);
    EXPECT_EQ(screen.currentDuration->text(), "00:21");
    tapPlay();
    // Playback resumed at 21.5 s, so 42 more seconds runs past the 63 s end and playback finishes
    // on its own.
    TestClock::advance(42);
    EXPECT_FALSE(screen.playView->isVisible()) << "the end hides the panel";
    EXPECT_EQ(buttons(), "record | play | save");
    // Every frame of the take went to the output: 63 * 44100 frames times the two channels the
    // saved file reports.
    EXPECT_EQ(backend.played.size(), size_t(63 * 44100 * 2));

    settings().setBool("AUDIO", true);
    // The name is taken before the tap with the same clock reading. The clock does not move in
    // between, so it matches the name the screen uses.
    const QString name = AudioRecordViewController::automaticName(fnd::Clock::now());
    screen.btnDone->tap();
    const QString saved = Paths::documents() + "/" + name + ".caf";
    ASSERT_TRUE(QFile::exists(saved));
    // The take is moved into documents, not copied, so nothing stays at the take path.
    EXPECT_FALSE(QFile::exists(take()));
    EXPECT_TRUE(driver().modalStack().isEmpty());
    const auto facts = audiotest::probe(saved);
    EXPECT_EQ(facts.value("codec_name"), "adpcm_ima_qt");
    EXPECT_EQ(facts.value("sample_rate"), "44100");
    EXPECT_EQ(facts.value("channels"), "2");
    EXPECT_NEAR(facts.value("duration").toDouble(), 63.0, 0.01);
    EXPECT_TRUE(UiDriver::rows(*rootList().table()).join("\n").contains(name + ".caf"))
        << "the list shows the new recording";
}

TEST_F(AudioRecordViewControllerTest, AutomaticNamesAndTimeTexts) {
    // The automatic name is year, short month name, zero-padded day and 24-hour time, down to the
    // second.
    EXPECT_EQ(AudioRecordViewController::automaticName(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))),
              "2026 Mar 05 14:07:09");
    // Under an hour the text is mm:ss. From 3600 s it becomes h:mm:ss with unpadded hours, so 3725
    // s = 1 h 2 min 5 s gives "1:02:05". A negative interval shows as "00:00".
    for (const auto& [seconds, text] : {std::pair{0, "00:00"},
                                        {9, "00:09"},
                                        {65, "01:05"},
                                        {3599, "59:59"},
                                        {3600, "1:00:00"},
                                        {3725, "1:02:05"},
                                        {-4, "00:00"}})
        EXPECT_EQ(AudioRecordViewController::getTimeStrFromInterval(seconds), text) << seconds;
}

// Automatic names change only once a second. A file already named for this second makes the move
// fail, and nothing is overwritten.
TEST_F(AudioRecordViewControllerTest, ASecondSaveInTheSameSecondKeepsBothTakes) {
    settings().setBool("AUDIO", true);
    AudioRecordViewController& screen = open();
    recordTake(1);
    const QString name = AudioRecordViewController::automaticName(fnd::Clock::now());
    const QString earlier = makeFile(Paths::documents() + "/" + name + ".caf", QByteArray("earlier take"));
    const qint64 frames = framesIn(take());

    screen.btnDone->tap();
    EXPECT_EQ(alertTitle(), key("audio_move_failed_title"));
    // The alert names the file that blocked the move.
    EXPECT_TRUE(UiDriver::alert()->message().contains(name)) << UiDriver::alert()->message().toStdString();
    EXPECT_EQ(readFile(earlier), "earlier take");
    EXPECT_EQ(framesIn(take()), frames) << "the take stays where it was";
    // After the failure the recorder stays open with its title unchanged, so the user can try
    // again.
    EXPECT_EQ(driver().topScreen(), &screen) << "the recorder stays open";
    EXPECT_EQ(screen.title(), "Untitled.caf");
    UiDriver::tapAlert(0);

    // One second later the automatic name differs, the move succeeds and the saved file holds the
    // same frames as the take.
    TestClock::advance(1);
    screen.btnDone->tap();
    EXPECT_TRUE(driver().modalStack().isEmpty());
    EXPECT_EQ(framesIn(Paths::documents() + "/" +
                       AudioRecordViewController::automaticName(fnd::Clock::now()) + ".caf"),
              frames);
}

TEST_F(AudioRecordViewControllerTest, SavingByNameGoesThroughThePrompt) {
    makeFile(Paths::documents() + "/Talks/Take.caf", QByteArray("kept"));
    delegate->strFullPath = Paths::documents() + "/Talks";
    AudioRecordViewController& screen = open(); // the main list sets the folder again
    delegate->strFullPath = Paths::documents() + "/Talks";
    recordTake(2);
    screen.btnDone->tap();
    auto* prompt = qobject_cast<AddNewFolderViewController*>(driver().topScreen());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(delegate->FolderType, 4);
    EXPECT_EQ(prompt->title(), key("Add_Recording_bartitle"));

    prompt->txtFolderName->setText("Take");
    prompt->Done();
    // "Take.caf" already exists in Talks, so the prompt refuses the name and the existing file
    // keeps its contents.
    ASSERT_NE(UiDriver::alert(), nullptr) << "the prompt refuses a name in use";
    UiDriver::tapAlert(0);
    EXPECT_EQ(readFile(Paths::documents() + "/Talks/Take.caf"), "kept");

    // The folder goes away behind the prompt's back: the move fails and nothing closes.
    QDir(Paths::documents() + "/Talks").removeRecursively();
    prompt->txtFolderName->setText("Interview");
    prompt->Done();
    // The move and its failure alert come from queued work after Done, so pending work is run
    // before the alert is checked.
    TestClock::runPending();
    EXPECT_EQ(alertTitle(), key("audio_move_failed_title"));
    UiDriver::tapAlert(0);
    // The prompt stays on top with the take still in place, so the same name can be saved once the
    // folder is back.
    EXPECT_EQ(driver().topScreen(), prompt);
    EXPECT_TRUE(QFile::exists(take()));

    QDir().mkpath(Paths::documents() + "/Talks");
    // The text is still "Interview", so with the folder recreated the same Done now saves, closes
    // every modal screen and removes the take.
    prompt->Done();
    TestClock::runPending();
    EXPECT_TRUE(driver().modalStack().isEmpty());
    const QString saved = Paths::documents() + "/Talks/Interview.caf";
    EXPECT_NEAR(framesIn(saved), 2 * 44100, 64);
    EXPECT_EQ(audiotest::probe(saved).value("codec_name"), "adpcm_ima_qt");
    EXPECT_FALSE(QFile::exists(take()));
}

// Going back from the name prompt leaves the take in place, so Play and Save are still enabled.
TEST_F(AudioRecordViewControllerTest, BackFromThePromptTheTakeStillPlays) {
    AudioRecordViewController& screen = open();
    recordTake(1);
    screen.btnDone->tap();
    ASSERT_TRUE(driver().tapBack());
    EXPECT_EQ(driver().topScreen(), &screen);
    EXPECT_EQ(buttons(), "record | play | save");
}

TEST_F(AudioRecordViewControllerTest, CancelAsksAboutAnUnsavedTake) {
    struct Case {
        const char* name;
        double seconds; // 0: no take
        bool stillRecording;
        int answer; // -1: no question expected
        bool autoName;
        bool savedAfter;
    };
    // Answer 0 discards the take and answer 1 saves it under the date name. In every case the take
    // file is gone afterwards and all modal screens are closed.
    for (const Case& c :
         {Case{"no take", 0, false, -1, false, false}, Case{"No discards", 1, false, 0, false, false},
          Case{"Yes saves by date", 1, false, 1, true, true},
          Case{"mid-recording, Yes saves", 2, true, 1, true, true}}) {
        SCOPED_TRACE(c.name);
        settings().setBool("AUDIO", c.autoName);
        AudioRecordViewController& screen = open();
        if (c.seconds > 0) {
            tapRecord();
            TestClock::advance(c.seconds);
            if (!c.stillRecording)
                tapRecord();
        }
        // The name is taken before Cancel so the saved file can be looked up by the date it would
        // get.
        const QString name = AudioRecordViewController::automaticName(fnd::Clock::now());
        screen.btnCancel()->tap();
        if (c.answer < 0) {
            EXPECT_EQ(UiDriver::alert(), nullptr);
        } else {
            ASSERT_EQ(alertTitle(), key("audio_unsave_alert_title"));
            UiDriver::tapAlert(c.answer);
        }
        TestClock::runPending();
        EXPECT_TRUE(driver().modalStack().isEmpty());
        EXPECT_FALSE(QFile::exists(take()));
        const QString saved = Paths::documents() + "/" + name + ".caf";
        EXPECT_EQ(QFile::exists(saved), c.savedAfter);
        if (c.savedAfter) {
            EXPECT_NEAR(framesIn(saved), c.seconds * 44100, 64);
        }
        // Clean up between cases: remove the saved file, destroy the closed recorder, and move the
        // clock on a second so the next automatic name differs.
        QFile::remove(saved);
        UiDriver::flushDeletes();
        TestClock::advance(1);
    }
}

TEST_F(AudioRecordViewControllerTest, CancelWhileRecordingIsStartingRecordsNothing) {
    AudioRecordViewController& screen = open();
    // A bare click leaves the start of recording pending, with the busy panel showing.
    screen.btnRecord->click();
    EXPECT_TRUE(DisplayProbe::busyPanelShowing());
    screen.btnCancel()->tap();
    TestClock::advance(2);
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_TRUE(driver().modalStack().isEmpty());
    EXPECT_FALSE(QFile::exists(take()));
    // The backend never created an input, so cancelling before the start ran recorded nothing.
    EXPECT_EQ(backend.lastInput(), nullptr);
}

TEST_F(AudioRecordViewControllerTest, RecordingAgainAsksBeforeReplacingTheTake) {
    AudioRecordViewController& screen = open();
    recordTake(3);
    tapPlay();
    TestClock::advance(1);
    ASSERT_TRUE(screen.playView->isVisible());

    tapRecord();
    // Tapping Record during playback stops playback before the question about replacing the take
    // appears.
    EXPECT_FALSE(screen.playView->isVisible()) << "playback stops first";
    EXPECT_EQ(alertTitle(), key("audio_save_alert_title"));
    const size_t played = backend.played.size();
    UiDriver::tapAlert(0);
    TestClock::advance(2);
    // Nothing more reaches the output after the answer, which shows playback really stopped.
    EXPECT_EQ(backend.played.size(), played);
    EXPECT_NEAR(framesIn(take()), 3 * 44100, 64) << "No keeps the take";
    EXPECT_EQ(buttons(), "record | play | save");

    tapRecord();
    // Answer 1 replaces the take and starts recording at once.
    UiDriver::tapAlert(1);
    TestClock::runPending();
    EXPECT_EQ(buttons(), "stop | pause | save (off)");
    EXPECT_EQ(screen.lblRecordTime->text(), "00:00:00") << "a new take starts its clock at zero";
    TestClock::advance(1);
    // Stopping while paused keeps the one second recorded before the pause.
    tapPlay(); // pause, then stop while paused
    tapRecord();
    EXPECT_NEAR(framesIn(take()), 44100, 64);
    EXPECT_EQ(buttons(), "record | play | save");

    tapRecord();
    UiDriver::tapAlert(1);
    TestClock::runPending();
    tapPlay();
    EXPECT_EQ(buttons(), "stop | resume | save (off)") << "the first tap of a new take pauses it";
}

TEST_F(AudioRecordViewControllerTest, WhenRecordingCannotStartTheScreenIsAsBefore) {
    struct Case {
        const char* name;
        std::function<void(FakeAudioBackend&)> arrange;
        QString message;
    };
    const std::vector<Case> cases = {
        {"no input device", [](FakeAudioBackend& b) { b.inputAvailable = false; },
         key("audio_hardware_alert_message")},
        {"microphone refuses to start", [](FakeAudioBackend& b) { b.inputStartError = "Device busy"; },
         "Device busy"},
        {"session category refused",
         [](FakeAudioBackend& b) {
             // The alert shows the last field of the session error, as the expected message for
             // this case confirms.
             b.categoryError = media::AudioSessionError{"session", 561017449, "Busy elsewhere"};
         },
         "Busy elsewhere"},
        {"session cannot activate",
         [](FakeAudioBackend& b) {
             b.activeError = media::AudioSessionError{"session", 7, "Not allowed"};
         },
         "Not allowed"},
    };
    // Each case puts a fresh fake into the same object that scoped refers to, so the case's
    // failure settings reach the recorder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend = FakeAudioBackend{};
        // The alert message is either the localized hardware message or the error text the backend
        // reports.
        c.arrange(backend);
        AudioRecordViewController& screen = open();
        tapRecord();
        EXPECT_EQ(alertTitle(), key("audio_hardware_alert_title"));
        EXPECT_EQ(UiDriver::alert() ? UiDriver::alert()->message() : QString(), c.message);
        EXPECT_FALSE(DisplayProbe::busyPanelShowing());
        EXPECT_EQ(buttons(), "record | pause (off) | save (off)");
        EXPECT_FALSE(screen.isRecording);
        EXPECT_FALSE(screen.isRecordingRunning);
        EXPECT_FALSE(QFile::exists(take()));
        // The recording clock does not run after a failed start.
        TestClock::advance(2);
        EXPECT_EQ(screen.lblRecordTime->text(), "00:00:00");
        UiDriver::tapAlert(0);
        // With no take, Cancel asks nothing. Deleted screens are flushed so the next case opens a
        // new recorder.
        screen.btnCancel()->tap();
        UiDriver::flushDeletes();
    }
}

TEST_F(AudioRecordViewControllerTest, AMicrophoneThatBreaksOffEndsTheTakeAsUnsuccessful) {
    AudioRecordViewController& screen = open();
    tapRecord();
    TestClock::advance(1.5);
    ASSERT_NE(backend.lastInput(), nullptr);
    backend.lastInput()->fail("unplugged");
    // Pending work is drained twice before the alert is expected, so work queued during the first
    // pass also runs.
    TestClock::runPending();
    TestClock::runPending();
    // This title and message are fixed texts, not localized keys.
    EXPECT_EQ(alertTitle(), "!error");
    EXPECT_EQ(UiDriver::alert()->message(), "Record UnsuccessFully");
    UiDriver::tapAlert(0);
    EXPECT_EQ(buttons(), "record | play | save") << "what came before the break is a take";
    // The 1.5 s recorded before the break stays as the take. The clock stops at "00:00:01" however
    // much time passes.
    EXPECT_NEAR(framesIn(take()), 1.5 * 44100, 64);
    TestClock::advance(3);
    EXPECT_EQ(screen.lblRecordTime->text(), "00:00:01");
}

TEST_F(AudioRecordViewControllerTest, ATakeThatCannotBeReadLeavesPlayDisabled) {
    AudioRecordViewController& screen = open();
    tapRecord();
    TestClock::advance(1);
    screen.btnRecord->click(); // the finish arrives from the run loop
    // The take is overwritten with non-audio bytes before the pending finish runs, so reading the
    // take fails.
    makeFile(take(), QByteArray("not audio"));
    TestClock::runPending();
    EXPECT_EQ(buttons(), "record | play (off) | save");
    // Calling the handler directly gets past the disabled button, and playback still does not
    // start.
    screen.btnPlaybtnClicked();
    EXPECT_FALSE(screen.isPlaying);
    EXPECT_FALSE(screen.playView->isVisible());
}

TEST_F(AudioRecordViewControllerTest, PlaybackWithoutASpeakerSaysSo) {
    AudioRecordViewController& screen = open();
    recordTake(1);
    // The backend's error text is shown word for word as the alert message.
    backend.outputStartError = "No speaker is available.";
    tapPlay();
    TestClock::runPending();
    EXPECT_EQ(alertTitle(), key("audio_play_failed_title"));
    EXPECT_EQ(UiDriver::alert()->message(), "No speaker is available.");
    EXPECT_FALSE(screen.playView->isVisible());
    EXPECT_EQ(buttons(), "record | play | save");

    // A speaker that goes away mid-take is reported too.
    UiDriver::tapAlert(0);
    backend.outputStartError.clear();
    tapPlay();
    // A short wait lets playback start, so an output exists to fail.
    TestClock::advance(0.3);
    ASSERT_NE(backend.lastOutput(), nullptr);
    backend.lastOutput()->fail("unplugged");
    TestClock::runPending();
    EXPECT_EQ(alertTitle(), key("audio_play_failed_title"));
    EXPECT_FALSE(screen.isPlaying);
    EXPECT_EQ(buttons(), "record | play | save");
}

TEST_F(AudioRecordViewControllerTest, LeavingMidRecordingLeavesACompleteTake) {
    open();
    tapRecord();
    TestClock::advance(2);
    // The whole modal stack goes (as when a lock screen takes over and the window is rebuilt).
    rootList().dismissViewControllerAnimated(false);
    UiDriver::flushDeletes();
    // The recorder was destroyed along with the modal stack.
    ASSERT_TRUE(recorder.isNull());
    TestClock::advance(2);
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    // Even with no screen left, the take was finished and written with the same encoding as a
    // normal stop.
    EXPECT_NEAR(framesIn(take()), 2 * 44100, 64);
    EXPECT_EQ(audiotest::probe(take()).value("codec_name"), "adpcm_ima_qt");

    // The next visit opens empty; its first Record offers to discard the old take.
    open();
    EXPECT_EQ(buttons(), "record | pause (off) | save (off)");
    tapRecord();
    EXPECT_EQ(alertTitle(), key("audio_save_alert_title"));
}

TEST_F(AudioRecordViewControllerTest, Screenshots) {
    const QString dir = QDir::currentPath() + "/screenshots";
    for (const ShotDevice& shot : shotDevices()) {
        relaunchOn(shot);
        const QString& device = shot.name;
        // Removing any old take keeps the first Record on each device from asking about
        // replacement.
        QFile::remove(take());
        for (const auto orientation : {fnd::Orientation::Portrait, fnd::Orientation::LandscapeLeft}) {
            const QString suffix = orientation == fnd::Orientation::Portrait ? "portrait" : "landscape";
            delegate->window->rotateTo(orientation);
            AudioRecordViewController& screen = open();
            tapRecord();
            TestClock::advance(7.3);
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window,
                QStringLiteral("%1/recorder-%2-%3-recording.png").arg(dir, device, suffix)));
            tapRecord();
            tapPlay();
            TestClock::advance(2.5);
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window, QStringLiteral("%1/recorder-%2-%3-playing.png").arg(dir, device, suffix)));
            screen.btnCancel()->tap();
            // Answer 0 discards the take, so the next orientation starts recording without the
            // replace question.
            UiDriver::tapAlert(0);
            UiDriver::flushDeletes();
        }
    }
    delegate->window->rotateTo(fnd::Orientation::Portrait);
    // With no input device, the last shot captures the hardware alert on the portrait screen.
    backend.inputAvailable = false;
    open();
    tapRecord();
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/recorder-iphone-568h-no-microphone.png"));
}

} // namespace
