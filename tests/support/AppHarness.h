#pragma once
#include "foundation/Device.h"
#include "shell/MTAppDelegate.h"
#include "support/UiDriver.h"
#include "support/UiTest.h"
#include "ui/Application.h"
#include "ui/IndexPath.h"
#include "ui/Window.h"

#include <memory>

namespace preview {
class QLPreviewController;
}

// Runs the whole application in the test's home: launch, relaunch, background.
class AppTest : public UiTest {
  protected:
    void TearDown() override;

    MTAppDelegate& launch(const QList<QUrl>& urls = {});
    // Ends this run (nothing is torn down on disk) and starts the next one.
    MTAppDelegate& relaunch();
    void quit();

    UiDriver driver() const { return UiDriver(*delegate->window); }
    ui::NavigationController& nav() const;
    class MTViewController& rootList() const;
    // The row of the entry named `name` in the list (folders, then files); row -1 when none.
    static ui::IndexPath rowOf(const class MTViewController& list, const QString& name);
    // The main list on top of the main stack, if the top screen is one.
    class MTViewController* topList() const;

    // The devices screenshots are taken on, with the name their files carry.
    struct ShotDevice {
        fnd::DeviceFamily family;
        int height;
        QString name;
    };
    static QList<ShotDevice> shotDevices();
    // Quits and launches again on `device`.
    MTAppDelegate& relaunchOn(const ShotDevice& device);
    // Saves the window in portrait and in landscape as "<stem>-portrait.png" and
    // "<stem>-landscape.png" under build/tests/screenshots, then turns it back to portrait.
    void shootBothOrientations(const QString& stem);
    static QString screenshotDir();

    // The names a list shows: each row's text before the first " | ".
    static QStringList shownNames(ui::TableView& table);
    // The system previewer, when it is the top screen.
    class preview::QLPreviewController* previewer() const;
    // Back from a viewer pushed over `screen` (its password box goes first).
    template <class Screen> void backTo(Screen& screen) {
        screen.popView();
        driver().backTo(screen);
    }

    std::unique_ptr<MTAppDelegate> delegate;
    std::unique_ptr<ui::Application> app;
};
