#include "support/AppHarness.h"

#include "cloud/BoxSession.h"
#include "cloud/DropboxSession.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "ui/NavigationController.h"

void AppTest::TearDown() {
    quit();
    UiTest::TearDown();
}

MTAppDelegate& AppTest::launch(const QList<QUrl>& urls) {
    delegate = std::make_unique<MTAppDelegate>();
    app = std::make_unique<ui::Application>(*delegate);
    app->launch(urls);
    return *delegate;
}

MTAppDelegate& AppTest::relaunch() {
    quit();
    return launch();
}

void AppTest::quit() {
    ui::AlertView::dismissAll();
    app.reset();
    delegate.reset();
    DropboxSession::setSharedSession(nullptr);
    BoxSession::setShared(nullptr);
    UiDriver::flushDeletes();
    fnd::SettingsStore::resetStandard();
}

ui::NavigationController& AppTest::nav() const {
    return *delegate->navController;
}

MTViewController& AppTest::rootList() const {
    return *delegate->viewController;
}

MTViewController* AppTest::topList() const {
    return qobject_cast<MTViewController*>(nav().topViewController());
}

ui::IndexPath AppTest::rowOf(const MTViewController& list, const QString& name) {
    for (int section = 0; section < 2; ++section) {
        const QList<FileEntry>& rows = section == 0 ? list.arrDictFolder : list.arrDictFiles;
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].filename == name)
                return {section, r};
    }
    return {0, -1};
}
