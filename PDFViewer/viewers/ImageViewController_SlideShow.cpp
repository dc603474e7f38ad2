// The slide show of the image viewer.
#include "viewers/ImageViewController.h"

#include "common/ThemedNavigationController.h"
#include "foundation/RunLoop.h"
#include "foundation/SettingsStore.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/PagingScrollView.h"
#include "viewers/SlideShowSettingViewcontroller.h"

#include <QRandomGenerator>

// Nothing happens before the view exists. isSingleTap marks a running show, which pauseSlideShow
// checks. The first slide comes after the whole seconds of animationDuration, so 1.7 waits 1
// second.
void ImageViewController::SlideShow() {
    if (!isViewLoaded())
        return;
    topView->hide();
    bottomView->hide();
    isSingleTap = true;
    m_showPaused = false;
    scheduleSlide(std::floor(animationDuration));
    if (!isNav)
        handleTap();
}

void ImageViewController::scheduleSlide(double seconds) {
    // One chain of slides at a time: a new one replaces the pending one.
    fnd::RunLoop::cancel(this, kSlideShowTag);
    fnd::RunLoop::after(
        this, seconds, [this] { slideShowStart(); }, kSlideShowTag);
}

void ImageViewController::pauseSlideShow() {
    // Only a running show pauses, and the paused flag is what lets resumeSlideShow start it again.
    if (!isSingleTap)
        return;
    fnd::RunLoop::cancel(this, kSlideShowTag);
    isSingleTap = false;
    m_showPaused = true;
    btnPlay->setTitle(QStringLiteral("Play"));
}

void ImageViewController::resumeSlideShow() {
    // Under the lock, or while another screen covers the viewer, it waits.
    if (!m_showPaused || !isOnScreen() || (appDelegate && appDelegate->isLocked()))
        return;
    // The paused flag is cleared even for an emptied folder, so no later resume starts a show on
    // nothing.
    m_showPaused = false;
    if (arrImgCount.isEmpty())
        return;
    isSingleTap = true;
    btnPlay->setTitle(QStringLiteral("Stop"));
    scheduleSlide(std::floor(animationDuration));
}

void ImageViewController::slideShowStart() {
    const fnd::SettingsStore& settings = fnd::SettingsStore::standard();
    // The injected draw is used when set, else the global generator.
    const SlideShowSettings::Random draw =
        random ? random : [] { return QRandomGenerator::global()->generate(); };
    const std::optional<int> next = SlideShowSettings::nextIndex(
        imgTag, int(arrImgCount.size()), settings.boolForKey(SlideShowSettings::kShuffle),
        settings.boolForKey(SlideShowSettings::kRepeat), draw);
    // When nextIndex gives no further page, the show ends.
    if (!next) {
        slideShowStop();
        return;
    }
    const QPixmap before = ui::LayerTransition::picture(pagingScrollView);
    imgTag = *next;
    // Each page is one view width wide: imgTag 3 on a 320-wide view scrolls to x 960.
    pagingScrollView->setContentOffset(QPoint(imgTag * view()->width(), 0));
    btnPlay->setTitle(QStringLiteral("Stop"));
    tilePages();
    const QString type =
        SlideShowSettings::transitionType(settings.stringForKey(SlideShowSettings::kTransition), draw);
    addTransition({type, QString::fromLatin1(ui::LayerTransition::kFromBottom), 1.5,
                   QString::fromLatin1(ui::LayerTransition::kLinear), QStringLiteral("kCATransitionReveal")},
                  before);
    // Each slide schedules the next, with the gap taken from the time setting.
    scheduleSlide(SlideShowSettings::interval(settings.stringForKey(SlideShowSettings::kTime)));
}

void ImageViewController::slideShowStop() {
    fnd::RunLoop::cancel(this, kSlideShowTag);
    m_showPaused = false;
    // isRefresh is raised before the pages are tiled again, then the title, the buttons and the
    // counter are brought back.
    isRefresh = true;
    tilePages();
    updateTitle();
    btnPlay->setTitle(QStringLiteral("Play"));
    updateButtons();
    isSingleTap = false;
    // The counter above the picture comes back with the show's end.
    topView->show();
    topView->raise();
}

void ImageViewController::presentSlideSettingViewControoler() {
    // The settings screen is presented inside its own themed navigation stack.
    auto nav =
        std::make_unique<ThemedNavigationController>(std::make_unique<SlideShowSettingViewcontroller>());
    presentViewController(std::move(nav), true);
}
