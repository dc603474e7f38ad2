#pragma once
#include "shell/MTAppDelegate.h"
#include "support/UiDriver.h"
#include "support/UiTest.h"
#include "ui/Application.h"
#include "ui/IndexPath.h"
#include "ui/Window.h"

#include <memory>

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

    std::unique_ptr<MTAppDelegate> delegate;
    std::unique_ptr<ui::Application> app;
};
