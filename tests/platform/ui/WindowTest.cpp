/*
 * Checks the window, the application and several controls through their public calls. The window
 * tests cover the status strip, the size per device, and rotation with Ctrl and the arrow keys.
 * The application tests use a recording delegate, which notes each launch, background, foreground
 * and open call in order, including files sent by a second instance through a named local channel.
 * Further checks cover how images pick a device variant and how colours are read from hex. The
 * control tests cover text fields, segments, labels, buttons, switches, sliders and scroll zoom,
 * mainly when each reports a change and when it stays silent.
 */
#include "ui/Window.h"
#include "support/UiDriver.h"
#include "support/UiTest.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/SegmentedControl.h"
#include "ui/Slider.h"
#include "ui/Switch.h"
#include "ui/TextField.h"

#include <QApplication>

#include <QTest>
#include <QUuid>

namespace {

class WindowAndApplication : public UiTest {};

// Records each delegate call by name in arrival order, and keeps every URL it was asked to open so
// tests can compare both sequences.
struct Recorder : ui::ApplicationDelegate {
    QStringList calls;
    QList<QUrl> opened;
    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const QVariantMap&) override {
        calls.append("launch");
        return true;
    }
    void applicationDidEnterBackground(ui::Application&) override { calls.append("background"); }
    void applicationWillEnterForeground(ui::Application&) override { calls.append("foreground"); }
    bool applicationOpenURLSourceApplicationAnnotation(ui::Application&, const QUrl& url, const QString&,
                                                       const QVariant&) override {
        calls.append("open");
        opened.append(url);
        // Only file URLs count as handled, so a non-file URL makes the open call report failure.
        return url.isLocalFile();
    }
};

TEST_F(WindowAndApplication, StatusStripTakesTheTopUnlessHiddenAndShowsNetworkActivity) {
    ui::Window window;
    ui::ViewController root;
    window.setRootViewController(&root);
    window.makeKeyAndVisible();
    // The default device is a pad, so the window is 768 by 1024. A 20-pixel status strip takes the
    // top, leaving a content area of height 1024 − 20 = 1004.
    EXPECT_EQ(window.size(), QSize(768, 1024));
    EXPECT_EQ(window.contentRect(), QRect(0, 20, 768, 1004));
    EXPECT_EQ(root.view()->mapTo(&window, QPoint(0, 0)), QPoint(0, 20));

    window.setStatusBarHidden(true);
    EXPECT_FALSE(window.statusBar()->isVisible());
    EXPECT_EQ(window.contentRect(), QRect(0, 0, 768, 1024));
    EXPECT_EQ(root.view()->mapTo(&window, QPoint(0, 0)), QPoint(0, 0));

    Recorder recorder;
    ui::Application app(recorder);
    EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
    // The application's indicator setting is expected to show on the key window, and the same
    // holds for its status strip setting below.
    app.setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(window.isNetworkActivityIndicatorVisible());
    app.setStatusBarHidden(false);
    EXPECT_TRUE(window.statusBar()->isVisible());
}

TEST_F(WindowAndApplication, WindowSizeFollowsTheDevice) {
    struct Case {
        fnd::DeviceFamily family;
        int height;
        QSize size;
    };
    for (const Case& c : {Case{fnd::DeviceFamily::iPhone, 480, {320, 480}},
                          Case{fnd::DeviceFamily::iPhone, 568, {320, 568}}}) {
        // Each case builds a fresh window after switching device, so the size reflects the 480 or
        // 568 pixel phone height.
        useDevice(c.family, c.height);
        ui::Window window;
        EXPECT_EQ(window.size(), c.size);
    }
}

TEST_F(WindowAndApplication, MinimizingGoesToTheBackgroundAndRestoringComesBack) {
    Recorder recorder;
    ui::Application app(recorder);
    ui::Window window;
    ui::ViewController root;
    window.setRootViewController(&root);
    const QUrl file = QUrl::fromLocalFile(home() + "/in.pdf");
    // Launching with a file yields "launch" followed by "open" for that file before any window
    // events.
    EXPECT_TRUE(app.launch({file}));
    window.makeKeyAndVisible();
    window.setWindowState(Qt::WindowMinimized);
    // A second minimize while already minimized must not add another "background" entry.
    window.setWindowState(Qt::WindowMinimized);
    window.setWindowState(Qt::WindowNoState);
    // Hiding and showing behave like minimize and restore, adding a second background and
    // foreground pair.
    window.hide();
    window.show();
    EXPECT_EQ(recorder.calls,
              (QStringList{"launch", "open", "background", "foreground", "background", "foreground"}));
    EXPECT_EQ(recorder.opened, QList<QUrl>{file});
    EXPECT_FALSE(app.openURL(QUrl())) << "an empty URL never reaches the delegate";
}

TEST_F(WindowAndApplication, ASecondInstanceHandsItsFilesToTheFirst) {
    Recorder recorder;
    ui::Application app(recorder);
    app.launch();
    // A random suffix keeps the channel name unique, so parallel runs or leftovers from an earlier
    // run cannot answer.
    const QString name = QStringLiteral("pagewick-test-") + QUuid::createUuid().toString(QUuid::Id128);
    ASSERT_TRUE(app.listenForOtherInstances(name));
    const QStringList args{"pagewick", "--device", "iphone", "/tmp/a b.pdf", "file:///tmp/c.txt"};
    // The program name, the `--device` option and its value are skipped. The plain path, which
    // contains a space, and the file URL both become URLs, giving 2.
    const QList<QUrl> urls = ui::Application::urlsFromArguments(args);
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0].toLocalFile(), "/tmp/a b.pdf");
    EXPECT_TRUE(ui::Application::sendToRunningInstance(name, urls));
    // Delivery to the listening instance happens through the event loop, so the test waits up to
    // 5000 ms for both opens.
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.opened.size() == 2; }, 5000));
    EXPECT_EQ(recorder.opened, urls);
    // With no listener under the name, sending fails within the short limit given as the third
    // argument.
    EXPECT_FALSE(ui::Application::sendToRunningInstance(name + "-none", urls, 200));
}

TEST_F(WindowAndApplication, ImagesResolveTheDeviceVariantOrNone) {
    // The three grid variants differ in size, so the size tells which one was taken.
    const QSize pad = QImage(":/images/grid-ipad.png").size();
    const QSize phone = QImage(":/images/grid-iphone.png").size();
    const QSize tall = QImage(":/images/grid-iphone-568h.png").size();
    ASSERT_FALSE(pad.isEmpty());
    struct Case {
        fnd::DeviceFamily family;
        int height;
        QSize size;
    };
    for (const Case& c :
         {Case{fnd::DeviceFamily::iPad, 1024, pad}, Case{fnd::DeviceFamily::iPhone, 480, phone},
          Case{fnd::DeviceFamily::iPhone, 568, tall}}) {
        useDevice(c.family, c.height);
        // An iPad of height 1024 takes the -ipad file, a 480 phone the -iphone file, and a 568
        // phone the -iphone-568h file. After the loop the device is still the 568 phone.
        EXPECT_EQ(ui::Image::named("grid.png").size(), c.size);
    }
    EXPECT_EQ(ui::Image::named("grid-iphone.png").size(), tall) << "the tall variant of any name";
    EXPECT_EQ(ui::Image::named("grid-iphone-568h").size(), tall) << "a name without extension";
    useDevice(fnd::DeviceFamily::iPad, 1024);
    // On the pad, an explicitly named phone variant is not redirected to the pad file.
    EXPECT_EQ(ui::Image::named("grid-iphone.png").size(), phone)
        << "a name with its variant is taken as it is";
    EXPECT_EQ(ui::Image::named("folder").size(), QSize(40, 40)) << "svg without extension";
    EXPECT_TRUE(ui::Image::named("missing.png").isNone());
    // A name that climbs out of the images folder resolves to none rather than to the file it
    // points at.
    EXPECT_TRUE(ui::Image::named("../strings/en.strings").isNone());
}

TEST_F(WindowAndApplication, ColorsComeFromSixHexDigits) {
    struct Case {
        const char* hex;
        QColor color;
    };
    // A leading '#' and upper-case digits are accepted. Non-hex characters or a length other than
    // six give black.
    for (const Case& c : {Case{"5193ce", QColor(0x51, 0x93, 0xce)}, Case{"#FFFFFF", QColor(255, 255, 255)},
                          Case{"62ABE1", QColor(0x62, 0xab, 0xe1)}, Case{"xyzxyz", QColor(0, 0, 0)},
                          Case{"123", QColor(0, 0, 0)}})
        EXPECT_EQ(ui::Color::fromHex(c.hex), c.color) << c.hex;
}

class Controls : public UiTest {};

TEST_F(Controls, TextFieldAsksBeforeEachEditWithRangeAndReplacement) {
    ui::TextField field;
    QList<QPair<QPair<int, int>, QString>> asked;
    int changes = 0;
    int returns = 0;
    // The hook sees the insertion point and the replaced length with the new text, and any text
    // containing 'x' is refused.
    field.shouldChange = [&](ui::TextField*, ui::TextField::Range r, const QString& text) {
        asked.append({{r.location, r.length}, text});
        return !text.contains('x');
    };
    field.onTextChanged = [&](ui::TextField*) { ++changes; };
    field.shouldReturn = [&](ui::TextField*) { return ++returns > 0; };
    QTest::keyClicks(&field, "abx");
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(field.text(), "a");
    // Three changes: 'a', 'b' and the deletion of 'b'. The refused 'x' changes nothing and is not
    // counted.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(returns, 1);
    using Ask = QPair<QPair<int, int>, QString>;
    // Typing asks with length 0 at the caret. Backspace asks to replace the one character at 1
    // with an empty string.
    EXPECT_EQ(asked, (QList<Ask>{{{0, 0}, "a"}, {{1, 0}, "b"}, {{2, 0}, "x"}, {{1, 1}, ""}}));
}

TEST_F(Controls, MomentarySegmentReportsTheTapThenShowsNone) {
    ui::SegmentedControl control({"Search", "Edit"});
    control.setMomentary(true);
    int seen = -2;
    control.onValueChanged = [&](ui::SegmentedControl* c) { seen = c->selectedSegmentIndex(); };
    // For a momentary control, the handler reads index 1 while it runs, yet the selection is
    // cleared right after.
    control.tapSegment(1);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(control.selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);
    control.setEnabledForSegmentAtIndex(false, 0);
    seen = -2;
    // Tapping a disabled segment must leave the value -2, which no tap in this test reports.
    control.tapSegment(0);
    EXPECT_EQ(seen, -2);
}

TEST_F(Controls, OneLineLabelShrinksToFitButNotBelowItsMinimum) {
    ui::Label label(QStringLiteral("A rather long document name that will not fit.pdf"));
    label.setFont(ui::Font::boldSystem(20));
    label.resize(200, 30);
    // Without shrinking enabled, the font stays at 20 even though the text is too long for 200
    // pixels.
    EXPECT_EQ(label.fittedFont().pixelSize(), 20);
    // With shrinking on and a minimum of 12, the fitted size must drop below 20 but stop at 12.
    label.setAdjustsFontSizeToFitWidth(true, 12);
    const int fitted = label.fittedFont().pixelSize();
    EXPECT_LT(fitted, 20);
    EXPECT_GE(fitted, 12);
}

} // namespace

namespace {

TEST_F(WindowAndApplication, ControlKeyWithArrowsRotatesTheWindow) {
    ui::Window window;
    ui::ViewController root;
    window.setRootViewController(&root);
    window.makeKeyAndVisible();
    window.activateWindow();
    // Key clicks only reach the window's shortcut handling once it is the active window, hence
    // both calls.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(fnd::Device::orientation(), fnd::Orientation::LandscapeRight);
    // Landscape swaps the pad's 768 by 1024 size.
    EXPECT_EQ(window.size(), QSize(1024, 768));
    QTest::keyClick(&window, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(fnd::Device::orientation(), fnd::Orientation::Portrait);
}

TEST_F(Controls, TapsReachTheirActionsOnlyWhenEnabled) {
    ui::Button button;
    button.setTag(104);
    int tapped = 0;
    button.onTap = [&](ui::Button* b) { tapped = b->tag(); };
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(tapped, 104);
    tapped = 0;
    button.setEnabled(false);
    // Even the programmatic tap is ignored while the button is disabled.
    button.tap();
    EXPECT_EQ(tapped, 0);

    ui::Switch toggle;
    QList<bool> states;
    toggle.onValueChanged = [&](ui::Switch* s) { states.append(s->isOn()); };
    toggle.tap();
    QTest::mouseClick(&toggle, Qt::LeftButton);
    toggle.setOn(true);
    // The tap turns it on and the click turns it off. setOn(true) changes the state without
    // calling the handler.
    EXPECT_EQ(states, (QList<bool>{true, false})) << "setting by code reports nothing";

    ui::Slider slider;
    slider.setMinimumValue(1);
    slider.setMaximumValue(10);
    double reported = 0;
    slider.onValueChanged = [&](ui::Slider* s) { reported = s->floatValue(); };
    // A value set by code is not reported, so reported stays 0. Only slideTo, acting like a user
    // drag, reports 7.5.
    slider.setFloatValue(4);
    EXPECT_EQ(reported, 0);
    slider.slideTo(7.5);
    EXPECT_NEAR(reported, 7.5, 0.01);
}

TEST_F(Controls, ScrollViewZoomStaysWithinItsLimits) {
    ui::ScrollView scroll;
    scroll.resize(300, 300);
    scroll.setContentView(new QWidget, QSize(200, 100));
    int zooms = 0;
    scroll.onZoom = [&](ui::ScrollView*) { ++zooms; };
    scroll.setZoomScale(3.0);
    // The maximum zoom defaults to 1.0 here, so a request for 3.0 is clamped to 1.0.
    EXPECT_EQ(scroll.zoomScale(), 1.0) << "no zoom without a range";
    scroll.setMaximumZoomScale(4.0);
    scroll.setZoomScale(2.5);
    // A zoom of 2.5 scales the 200 by 100 content to 500 by 250.
    EXPECT_EQ(scroll.contentView()->size(), QSize(500, 250));
    scroll.setZoomScale(9.0);
    EXPECT_EQ(scroll.zoomScale(), 4.0);
    // Two reports: 2.5 and the clamped 4.0. The first request, which left the scale at 1.0, is not
    // counted.
    EXPECT_EQ(zooms, 2);
}

} // namespace
