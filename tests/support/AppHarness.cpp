/*
 * Implements the AppTest helpers that launch the whole application, shut it down, reach its
 * navigation and file lists, and take screenshots per device and orientation. launch builds a new
 * delegate and application and waits until the user guide has been written. quit undoes all of
 * that and resets shared sessions and settings. The relaunch helpers run quit, an optional device
 * change and launch, in that order.
 */
#include "support/AppHarness.h"

#include "cloud/BoxSession.h"
#include "cloud/DropboxSession.h"
#include "common/UserGuide.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "preview/QLPreviewController.h"
#include "ui/NavigationController.h"

#include <QDir>
#include <QTest>

void AppTest::TearDown() {
    quit();
    UiTest::TearDown();
}

MTAppDelegate& AppTest::launch(const QList<QUrl>& urls) {
    // The delegate is created first and passed by reference to the application, so it must outlive
    // app; quit resets them in the reverse order.
    delegate = std::make_unique<MTAppDelegate>();
    app = std::make_unique<ui::Application>(*delegate);
    app->launch(urls);
    // A first launch writes the user guide on a worker: tests begin with it in place.
    EXPECT_TRUE(QTest::qWaitFor([] { return UserGuide::pending() == 0; }, 10000));
    return *delegate;
}

MTAppDelegate& AppTest::relaunch() {
    quit();
    return launch();
}

void AppTest::quit() {
    // Alerts are dismissed before the app and delegate are destroyed; the shared sessions are then
    // cleared, deferred deletes flushed and settings reset, so a relaunch starts clean.
    ui::AlertView::dismissAll();
    app.reset();
    delegate.reset();
    DropboxSession::setSharedSession(nullptr);
    BoxSession::setShared(nullptr);
    UiDriver::flushDeletes();
    fnd::SettingsStore::resetStandard();
}

ui::NavigationController& AppTest::nav() const {
    // Dereferenced without a check, so it is valid only between launch and quit.
    return *delegate->navController;
}

MTViewController& AppTest::rootList() const {
    return *delegate->viewController;
}

MTViewController* AppTest::topList() const {
    // Null when the top controller is not a file list, such as the previewer.
    return qobject_cast<MTViewController*>(nav().topViewController());
}

ui::IndexPath AppTest::rowOf(const MTViewController& list, const QString& name) {
    // Section 0 holds folders and section 1 files; the first exact filename match wins, searching
    // folders first.
    for (int section = 0; section < 2; ++section) {
        const QList<FileEntry>& rows = section == 0 ? list.folderEntries() : list.fileEntries();
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].filename == name)
                return {section, r};
    }
    // {0, -1} means no row has that name.
    return {0, -1};
}

QList<AppTest::ShotDevice> AppTest::shotDevices() {
    // One device of the first family at height 1024, and two of the second at 480 and 568.
    return {{fnd::DeviceFamily::iPad, 1024, QStringLiteral("ipad")},
            {fnd::DeviceFamily::iPhone, 480, QStringLiteral("iphone")},
            {fnd::DeviceFamily::iPhone, 568, QStringLiteral("iphone-568h")}};
}

MTAppDelegate& AppTest::relaunchOn(const ShotDevice& device) {
    quit();
    useDevice(device.family, device.height);
    return launch();
}

QString AppTest::relaunchTurned(const ShotDevice& device, bool landscape) {
    relaunchOn(device);
    if (landscape)
        delegate->window->rotateTo(fnd::Orientation::LandscapeLeft);
    // Returns the device name with an orientation suffix, for example "iphone-landscape".
    return device.name + (landscape ? QStringLiteral("-landscape") : QStringLiteral("-portrait"));
}

QString AppTest::screenshotDir() {
    return QDir::currentPath() + QStringLiteral("/screenshots");
}

void AppTest::shootBothOrientations(const QString& stem) {
    for (fnd::Orientation o : {fnd::Orientation::Portrait, fnd::Orientation::LandscapeLeft}) {
        delegate->window->rotateTo(o);
        // One second of test clock lets the rotation settle before the shot.
        TestClock::advance(1);
        const QString suffix =
            o == fnd::Orientation::Portrait ? QStringLiteral("portrait") : QStringLiteral("landscape");
        EXPECT_TRUE(UiDriver::screenshot(*delegate->window,
                                         QStringLiteral("%1/%2-%3.png").arg(screenshotDir(), stem, suffix)));
    }
    // Ends in portrait so later steps see the default orientation.
    delegate->window->rotateTo(fnd::Orientation::Portrait);
}

QStringList AppTest::shownNames(ui::TableView& table) {
    QStringList shown;
    for (const QString& row : UiDriver::rows(table))
        shown << row.section(QStringLiteral(" | "), 0, 0);
    return shown;
}

preview::QLPreviewController* AppTest::previewer() const {
    // Null unless the top controller is a preview controller.
    return qobject_cast<preview::QLPreviewController*>(nav().topViewController());
}
