/*
 * Tests the slide show in two layers: first the pure rules in SlideShowSettings (next index,
 * interval parsing, transition names), fed a seeded random source so results repeat, then
 * whole-screen behaviour through an ImageViewController pushed onto the app's navigation stack.
 * The fixture writes four small PNGs and opens the viewer on one of them. Settings go into the
 * standard SettingsStore before the show starts. TestClock::advance drives the timing, so each
 * test can check the slide index, the bars and the Play/Stop title at exact moments: first slide
 * after one second, then one per interval.
 */
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/SettingsStore.h"
#include "settings/PrivateEnterPassWordViewController.h"
#include "support/AppHarness.h"
#include "ui/Animation.h"
#include "ui/BarButtonItem.h"
#include "ui/Label.h"
#include "ui/LayerTransitionView.h"
#include "ui/NavigationController.h"
#include "ui/PagingScrollView.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/Toolbar.h"
#include "viewers/AdjustSlideSHowValueController.h"
#include "viewers/ImageViewController.h"
#include "viewers/SlideShowSettingViewcontroller.h"
#include "viewers/SlideShowSettings.h"

#include <QPointer>
#include <QSet>

using fnd::Paths;
using fnd::SettingsStore;

namespace {
// Linear congruential generator; the state sits in a shared_ptr so every copy of the returned
// callable advances the same sequence, and quint32 arithmetic wraps modulo 2^32. For seed 1 the
// first call stores 1103527590 and returns 1103527590 >> 8 = 4310654; the shift drops the weakest
// low bits.
SlideShowSettings::Random seeded(quint32 seed) {
    auto state = std::make_shared<quint32>(seed);
    return [state] { return (*state = *state * 1103515245u + 12345u) >> 8; };
}
} // namespace

TEST(SlideShowRules, NextIndexDecisions) {
    struct Case {
        int t, n;
        bool shuffle, repeat;
        std::optional<int> next;
    };
    // Each case is current index t, image count n, shuffle, repeat and the expected next index:
    // the last index without repeat ends (nullopt), repeat wraps to 0, one image without shuffle
    // ends, one image with shuffle stays on 0, no images end even with repeat, and an index past
    // the end ends.
    for (const Case& c :
         {Case{0, 3, false, false, 1}, Case{2, 3, false, false, std::nullopt}, Case{2, 3, false, true, 0},
          Case{0, 1, false, false, std::nullopt}, Case{0, 1, true, false, 0}, Case{0, 1, true, true, 0},
          Case{0, 0, false, true, std::nullopt}, Case{7, 3, false, false, std::nullopt}}) {
        // Labels any failing expectation with its case, since the loop runs every case through one
        // EXPECT line.
        SCOPED_TRACE(testing::Message() << c.t << "/" << c.n << " " << c.shuffle << c.repeat);
        EXPECT_EQ(SlideShowSettings::nextIndex(c.t, c.n, c.shuffle, c.repeat, seeded(1)), c.next);
    }
    // Shuffle never stays on the current image and reaches every other one.
    const auto random = seeded(42);
    // 200 draws from index 2 of 5 with seed 42 must never return 2 and must together cover 0, 1, 3
    // and 4.
    QSet<int> seen;
    for (int i = 0; i < 200; ++i) {
        const std::optional<int> next = SlideShowSettings::nextIndex(2, 5, true, false, random);
        ASSERT_TRUE(next.has_value());
        EXPECT_NE(*next, 2);
        seen.insert(*next);
    }
    EXPECT_EQ(seen, QSet<int>({0, 1, 3, 4}));
}

TEST(SlideShowRules, IntervalsAndTransitions) {
    // Parsing keeps the leading number and tolerates a trailing blank or a bare number ("7");
    // empty, non-numeric, zero and negative values all fall back to 2 seconds.
    for (const auto& [stored, seconds] :
         {std::pair{"2 Seconds", 2.0}, std::pair{"20 Seconds ", 20.0}, std::pair{"", 2.0},
          std::pair{"soon", 2.0}, std::pair{"0 Seconds", 2.0}, std::pair{"-5 Seconds", 2.0},
          std::pair{"7", 7.0}})
        EXPECT_EQ(SlideShowSettings::interval(stored), seconds) << stored;

    // The stored values are expected to line up index by index with the eight layer transition
    // types below.
    const QStringList stored = SlideShowSettings::transitionValues();
    const QStringList types = {"cube",        "rippleEffect", "cameraIris", "flip",
                               "alignedFlip", "rotate",       "pageCurl",   "pageUnCurl"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(SlideShowSettings::transitionType(stored[i], {}), types[i]);
    // An empty stored value falls back to cube.
    EXPECT_EQ(SlideShowSettings::transitionType("", {}), "cube");
    QSet<QString> drawn;
    const auto random = seeded(3);
    for (int i = 0; i < 40; ++i)
        drawn.insert(SlideShowSettings::transitionType("Random", random));
    // 40 "Random" draws must give more than four distinct types, and QSet::contains(QSet) checks
    // they are all among the eight.
    EXPECT_GT(drawn.size(), 4);
    EXPECT_TRUE(QSet<QString>(types.begin(), types.end()).contains(drawn));

    // Stored and shown texts differ: the settings row shows "AlignedFlip" while the choice list
    // shows "Aligned Flip", and a value already in display form, or an empty one, passes through
    // unchanged.
    EXPECT_EQ(SlideShowSettings::transitionSettingsText("alignedFlip"), "AlignedFlip");
    EXPECT_EQ(SlideShowSettings::transitionChoiceTexts()[4], "Aligned Flip");
    EXPECT_EQ(SlideShowSettings::transitionSettingsText("Curl Up"), "Curl Up");
    EXPECT_EQ(SlideShowSettings::transitionSettingsText(""), "");
}

class SlideShowTest : public AppTest {
  protected:
    // Writes p0.png to p3.png into Documents/Album, each 32x24 with hues 0, 60, 120 and 180, so
    // the four images differ.
    void SetUp() override {
        AppTest::SetUp();
        launch();
        const QString folder = makeFolder(Paths::documents() + "/Album");
        for (int i = 0; i < 4; ++i) {
            QImage image(32, 24, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 60, 200, 200));
            image.save(QStringLiteral("%1/p%2.png").arg(folder).arg(i));
            paths << QStringLiteral("%1/p%2.png").arg(folder).arg(i);
        }
    }
    // Limits the image list to the first count paths, starts at index tag and gives the screen
    // seed 11. The navigation controller takes ownership, so the returned reference stays usable
    // only while the screen is on the stack; finishDecoding runs after the push.
    ImageViewController& open(int tag, int count = 4) {
        auto screen = std::make_unique<ImageViewController>();
        screen->arrImgCount = paths.mid(0, count);
        screen->imgTag = tag;
        screen->random = seeded(11);
        ImageViewController* raw = screen.get();
        nav().pushViewController(std::move(screen), false);
        raw->finishDecoding();
        return *raw;
    }
    static void set(const QString& key, const QVariant& value) {
        SettingsStore::standard().setValue(key, value);
    }

    QStringList paths;
};

// With a 5-second interval the first slide comes after 1 second, the next exactly 5 seconds later,
// and one more interval at the last image ends the show.
TEST_F(SlideShowTest, PlaysInOrderAndStopsAtTheEndStillFullScreen) {
    set("slideshowTime", "5 Seconds");
    set("Transition", "flip");
    ImageViewController& v = open(1);
    v.btnPlay->tap();
    // Play hides both bars at once.
    EXPECT_TRUE(v.isSingleTap);
    EXPECT_TRUE(v.isNav);
    EXPECT_FALSE(v.bottomView->isVisible());
    EXPECT_FALSE(v.topView->isVisible());

    TestClock::advance(1);
    EXPECT_EQ(v.imgTag, 2);
    EXPECT_EQ(v.btnPlay->title(), "Stop");
    // Each slide uses the stored type with fromBottom, 1.5 seconds and linear timing.
    EXPECT_EQ(v.animation, (ui::LayerTransition{"flip", "fromBottom", 1.5, "linear", "kCATransitionReveal"}));
    // The title is not followed during a show.
    EXPECT_EQ(v.lblTitle->text(), "p1.png");
    // 4.9 then 0.1 seconds pins the step to exactly 5 seconds.
    TestClock::advance(4.9);
    EXPECT_EQ(v.imgTag, 2);
    TestClock::advance(0.1);
    EXPECT_EQ(v.imgTag, 3);
    // The natural end: stopped, still full screen, Play again, nothing pending.
    TestClock::advance(5);
    EXPECT_EQ(v.imgTag, 3);
    EXPECT_FALSE(v.isSingleTap);
    EXPECT_TRUE(v.isNav);
    EXPECT_EQ(v.btnPlay->title(), "Play");
    EXPECT_EQ(v.lblTitle->text(), "p3.png");
    // Stopping at the natural end leaves the bars hidden and no slide show callback queued.
    EXPECT_FALSE(fnd::RunLoop::isPending(&v, ImageViewController::kSlideShowTag));
    EXPECT_FALSE(v.bottomView->isVisible());
    // The next tap brings the bars back.
    v.tapRecognizer()->tap(QPoint(10, 10));
    // Waiting out kSingleTapDelay lets the single-tap handler run.
    TestClock::advance(ImageViewController::kSingleTapDelay);
    EXPECT_FALSE(v.isNav);
    EXPECT_TRUE(v.bottomView->isVisible());
}

TEST_F(SlideShowTest, EachSlideIsDrawnWithItsTransitionForOneAndAHalfSeconds) {
    // Real animations keep the transition view alive long enough to inspect; instant mode is
    // restored at the end.
    ui::Animation::setInstant(false);
    set("slideshowTime", "3 Seconds");
    set("Transition", "cameraIris");
    set("Repeat", true);
    ImageViewController& v = open(0);
    // The transition view is looked up each time because a new one is created per slide.
    const auto drawn = [&v]() -> QPointer<ui::LayerTransitionView> {
        return v.view()->findChild<ui::LayerTransitionView*>();
    };
    v.SlideShow();
    TestClock::advance(1);
    QPointer<ui::LayerTransitionView> slide = drawn();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->transition().type, "cameraIris");
    // The transition covers exactly the paging scroll view.
    EXPECT_EQ(slide->geometry(), v.pagingScrollView->geometry());
    // At 1.45 seconds it is still shown; at 1.55, once deferred deletes are flushed, the QPointer
    // is null, so each view lives 1.5 seconds.
    TestClock::advance(1.45);
    EXPECT_TRUE(slide && slide->isVisible());
    TestClock::advance(0.1);
    UiDriver::flushDeletes();
    EXPECT_EQ(slide, nullptr);

    // "Random": a type drawn for every slide, among the eight.
    set("Transition", "Random");
    QSet<QString> types;
    for (int i = 0; i < 12; ++i) {
        TestClock::advance(3);
        ASSERT_NE(drawn(), nullptr);
        types.insert(drawn()->transition().type);
    }
    EXPECT_GT(types.size(), 3);
    EXPECT_TRUE(QSet<QString>({"cube", "rippleEffect", "cameraIris", "flip", "alignedFlip", "rotate",
                               "pageCurl", "pageUnCurl"})
                    .contains(types));
    v.slideShowStop();
    ui::Animation::setInstant(true);
}

// Starting on the last image, the first tick after 1 second ends the show instead of moving.
TEST_F(SlideShowTest, AtTheLastImageTheShowEndsAfterOneSecond) {
    ImageViewController& v = open(3);
    v.SlideShow();
    TestClock::advance(1);
    EXPECT_FALSE(v.isSingleTap);
    EXPECT_TRUE(v.isNav);
    EXPECT_EQ(v.btnPlay->title(), "Play");
    EXPECT_EQ(v.imgTag, 3);
}

// From index 2 the first slide lands on 3 after 1 second, and the empty interval means 2 seconds,
// so the next wraps to 0.
TEST_F(SlideShowTest, RepeatWrapsShuffleDrawsAndRandomVaries) {
    set("Repeat", true);
    set("slideshowTime", "");
    set("Transition", "Random");
    ImageViewController& v = open(2);
    v.SlideShow();
    TestClock::advance(1);
    EXPECT_EQ(v.imgTag, 3);
    TestClock::advance(2);
    EXPECT_EQ(v.imgTag, 0);
    QSet<QString> types;
    for (int i = 0; i < 12; ++i) {
        TestClock::advance(2);
        types.insert(v.animation.type);
    }
    EXPECT_GT(types.size(), 2);
    EXPECT_TRUE(v.isSingleTap);

    set("shuffle", true);
    for (int i = 0; i < 10; ++i) {
        const int before = v.imgTag;
        TestClock::advance(2);
        EXPECT_NE(v.imgTag, before);
    }
    v.slideShowStop();
    // After stopping, nothing at all is queued on the run loop.
    EXPECT_EQ(fnd::RunLoop::pendingCount(), 0);
}

// With one image and shuffle the index stays 0, yet the show goes on with the next step queued.
TEST_F(SlideShowTest, ShuffleWithOneImageStaysAndKeepsTime) {
    set("shuffle", true);
    ImageViewController& v = open(0, 1);
    v.SlideShow();
    TestClock::advance(1);
    TestClock::advance(3);
    EXPECT_EQ(v.imgTag, 0);
    EXPECT_TRUE(v.isSingleTap);
    EXPECT_TRUE(fnd::RunLoop::isPending(&v, ImageViewController::kSlideShowTag));
}

// A second start must not add a second timer: after 1 and then 3 seconds the index has moved only
// one step each time.
TEST_F(SlideShowTest, StartingTwiceRunsOneChainAndATapStopsWithTheBarsBack) {
    set("slideshowTime", "3 Seconds");
    ImageViewController& v = open(0);
    v.SlideShow();
    v.SlideShow();
    TestClock::advance(1);
    EXPECT_EQ(v.imgTag, 1);
    TestClock::advance(3);
    EXPECT_EQ(v.imgTag, 2);

    // A tap stops the show, brings both bars back and re-enables Back; 30 more seconds move
    // nothing.
    v.tapRecognizer()->tap(QPoint(10, 10));
    TestClock::advance(ImageViewController::kSingleTapDelay);
    EXPECT_FALSE(v.isSingleTap);
    EXPECT_FALSE(v.isNav);
    EXPECT_TRUE(v.bottomView->isVisible());
    EXPECT_TRUE(v.topView->isVisible());
    EXPECT_EQ(v.btnPlay->title(), "Play");
    EXPECT_TRUE(v.btnBack->isEnabled());
    TestClock::advance(30);
    EXPECT_EQ(v.imgTag, 2);
}

// Popping the screen mid-show must leave nothing queued and the navigation bar shown again.
TEST_F(SlideShowTest, LeavingMidShowEndsIt) {
    ImageViewController& v = open(0);
    v.SlideShow();
    TestClock::advance(1);
    nav().popViewControllerAnimated(false);
    UiDriver::flushDeletes();
    EXPECT_EQ(fnd::RunLoop::pendingCount(), 0);
    TestClock::advance(10);
    EXPECT_FALSE(nav().isNavigationBarHidden());
}

// A stored passcode makes a background/foreground round trip lock the app.
TEST_F(SlideShowTest, TheLockPausesTheShowAndItGoesOnOnceUnlocked) {
    storeSecret("MainPasscode", "2468");
    set("slideshowTime", "3 Seconds");
    ImageViewController& v = open(0);
    v.SlideShow();
    TestClock::advance(1);
    ASSERT_EQ(v.imgTag, 1);

    app->enterBackground();
    app->enterForeground();
    ASSERT_TRUE(delegate->isLocked());
    // Paused, and the button says so; no slide turns under the lock.
    EXPECT_TRUE(v.isSlideShowPaused());
    EXPECT_FALSE(v.isSingleTap);
    EXPECT_EQ(v.btnPlay->title(), "Play");
    TestClock::advance(20);
    EXPECT_EQ(v.imgTag, 1);

    auto* lock = qobject_cast<PrivateEnterPassWordViewController*>(driver().topScreen());
    ASSERT_NE(lock, nullptr);
    // Entering the passcode unlocks, and the show resumes full screen with Stop; the next slide
    // comes 1 second later, then one every 3 seconds.
    ASSERT_TRUE(waitForCredentials());
    lock->txtPrivateAccessPassword->insertText("2468");
    UiDriver::flushDeletes();
    ASSERT_FALSE(delegate->isLocked());
    // Going on from where it was: still full screen, the next slide a second later.
    EXPECT_TRUE(v.isSingleTap);
    EXPECT_TRUE(v.isNav);
    EXPECT_EQ(v.btnPlay->title(), "Stop");
    TestClock::advance(1);
    EXPECT_EQ(v.imgTag, 2);
    TestClock::advance(3);
    EXPECT_EQ(v.imgTag, 3);
}

// The settings rows show the stored time with its trailing blank, and the transition in settings
// form.
TEST_F(SlideShowTest, SettingsScreensStoreTheChoices) {
    set("slideshowTime", "20 Seconds ");
    set("Transition", "alignedFlip");
    ImageViewController& v = open(0);
    v.btnSettings()->tap();
    auto* settings = qobject_cast<SlideShowSettingViewcontroller*>(driver().topScreen());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->title(), "Settings");
    ui::TableView& table = *settings->tableViewSetting;
    EXPECT_EQ(table.dataSource()->tableViewTitleForHeaderInSection(&table, 0), "Slideshow");
    EXPECT_EQ(UiDriver::rows(table), QStringList({"Play Each Side For | 20 Seconds  >",
                                                  "Transition | AlignedFlip >", "Repeat", "Shuffle"}));
    const auto valueOf = [&table](int row) {
        return table.cellForRowAtIndexPath({0, row})->detailTextLabel()->text();
    };
    EXPECT_EQ(valueOf(0), "20 Seconds ");
    EXPECT_EQ(valueOf(1), "AlignedFlip");

    // Switches store and write the file.
    auto* repeat = qobject_cast<ui::Switch*>(table.cellForRowAtIndexPath({0, 2})->accessoryView());
    ASSERT_NE(repeat, nullptr);
    EXPECT_FALSE(repeat->isOn());
    repeat->tap();
    EXPECT_TRUE(SettingsStore::standard().boolForKey("Repeat"));
    // A second store opened on the same file sees the switch value, so the tap wrote it to disk.
    EXPECT_TRUE(SettingsStore(SettingsStore::standard().filePath()).boolForKey("Repeat"));

    // The transition list: its own texts, the stored one checked; a choice pops to the settings.
    UiDriver::tapRow(table, {0, 1});
    auto* choices = qobject_cast<AdjustSlideSHowValueController*>(driver().topScreen());
    ASSERT_NE(choices, nullptr);
    EXPECT_EQ(choices->title(), "Transition");
    EXPECT_EQ(UiDriver::rows(*choices->tblView),
              QStringList({"Cube", "Ripple", "CameraIris", "Flip", "Aligned Flip ✓", "Rotate", "Curl Up",
                           "Curl Down", "Random"}));
    UiDriver::tapRow(*choices->tblView, {0, 6});
    EXPECT_EQ(SettingsStore::standard().stringForKey("Transition"), "Curl Up");
    EXPECT_EQ(driver().topScreen(), settings);
    // After deferred deletes run, the settings row shows the new value.
    UiDriver::flushDeletes();
    EXPECT_EQ(valueOf(1), "Curl Up");

    // The time list: the trailing blank kept; empty marks row 1.
    set("slideshowTime", "");
    UiDriver::tapRow(table, {0, 0});
    choices = qobject_cast<AdjustSlideSHowValueController*>(driver().topScreen());
    ASSERT_NE(choices, nullptr);
    EXPECT_EQ(choices->title(), "Play Each Side For");
    EXPECT_EQ(UiDriver::rows(*choices->tblView).value(1), "3 Seconds ✓");
    UiDriver::tapRow(*choices->tblView, {0, 5});
    EXPECT_EQ(SettingsStore::standard().stringForKey("slideshowTime"), "20 Seconds ");

    // Done closes the settings.
    EXPECT_TRUE(driver().tapBarButton("Done"));
    EXPECT_EQ(driver().topScreen(), &v);
}
