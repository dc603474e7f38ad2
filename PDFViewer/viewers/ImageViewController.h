#pragma once
#include "foundation/BackgroundTask.h"
#include "foundation/NotificationCenter.h"
#include "shell/DisplayHold.h"
#include "ui/ActionSheet.h"
#include "ui/GestureRecognizer.h"
#include "ui/LayerTransition.h"
#include "ui/ViewController.h"
#include "viewers/SlideShowSettings.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

class ImageScrollView;
class MTAppDelegate;
namespace imaging {
class ImagePrefetcher;
struct DecodedImage;
} // namespace imaging
namespace ui {
class BarButtonItem;
class Label;
class NavigationBar;
class PagingScrollView;
class Toolbar;
} // namespace ui

// The images of one folder, one per page: paging, zoom, full screen on a tap, the actions
// menu (mail, pasteboard, photo album, print), delete, and the slide show. Pictures are
// decoded at screen size off the GUI thread; the shown page and its neighbours stay
// decoded, nothing else.
class ImageViewController : public ui::ViewController, public ui::ActionSheetDelegate {
    Q_OBJECT
  public:
    // A single tap waits this long for a second one (a double tap zooms instead).
    static constexpr double kSingleTapDelay = 0.3;
    static inline const QString kSlideShowTag = QStringLiteral("slideShowStart");

    explicit ImageViewController(QObject* parent = nullptr);
    ~ImageViewController() override;

    // --- Model ---
    QStringList arrImgCount;
    int imgTag = 0;
    QPointer<ui::PagingScrollView> pagingScrollView;
    QList<ImageScrollView*> visiblePages;
    QList<ImageScrollView*> recycledPages;
    bool isNav = false;
    bool isfirst = false;
    bool isRefresh = false;
    bool isSingleTap = false;
    double animationDuration = 1.0;
    ui::LayerTransition animation;
    int firstVisiblePageIndexBeforeRotation = 0;
    double percentScrolledIntoFirstVisiblePage = 0;
    QPointer<ui::ActionSheet> actionImport;
    QPointer<ui::ActionSheet> actionImgDelete;
    QPointer<MTAppDelegate> appDelegate;
    // The shuffle and "Random" draws; tests seed it.
    SlideShowSettings::Random random;

    // --- Layout ---
    QPointer<ui::NavigationBar> navBar;
    QPointer<ui::Label> lblTitle;
    QPointer<QWidget> topView;
    QPointer<ui::Toolbar> bottomView;
    QPointer<ui::BarButtonItem> btnDone;
    QPointer<ui::BarButtonItem> btnBack;
    QPointer<ui::BarButtonItem> btnNextImage;
    QPointer<ui::BarButtonItem> btnPlay;
    QPointer<ui::BarButtonItem> btnAction;

    QString currentImagePath() const { return arrImgCount.value(imgTag); }

    // --- Navigation ---
    void BackClicked();
    void loadPreviousImage();
    void loadNextImage();
    // --- Menus ---
    void importBtnClicked(ui::BarButtonItem* sender);
    void deleteImageClicked(ui::BarButtonItem* sender);
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, int index) override;
    // --- Paging and layout ---
    void tilePages();
    void handleTap();
    void handleTapGest();
    void setFrame();
    QSize contentSizeForPagingScrollView() const;
    QRect frameForPageAtIndex(int index) const;
    void scrollViewDidScroll();
    void scrollViewDidEndDecelerating();
    void refreshImageAfterDelete();
    // --- Slide show ---
    void SlideShow();
    void slideShowStart();
    void slideShowStop();
    void presentSlideSettingViewControoler();
    // A show covered by the passcode lock (or by another screen) pauses, its button reading
    // "Play"; it goes on from where it was once the viewer is shown again and unlocked.
    bool isSlideShowPaused() const { return m_showPaused; }
    // --- Rotation ---
    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;
    void willRotateToInterfaceOrientationDuration(fnd::Orientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientationDuration(fnd::Orientation orientation, double duration);

    // The page showing `index`, if it is in the pager.
    ImageScrollView* visiblePageForIndex(int index) const;
    ui::TapGestureRecognizer* tapRecognizer() const { return m_tap; }
    imaging::ImagePrefetcher& prefetcher() const { return *m_prefetcher; }
    // Blocks until the pictures being decoded (and the sharp parts being read) have arrived
    // on their pages.
    void finishDecoding();

    // Blocks until the picture an action is reading has been handed on (tests).
    void finishActions();

    // The screen's counter, settings and delete controls.
    ui::Label* lblCounter() const;
    ui::BarButtonItem* btnSettings() const;
    ui::BarButtonItem* btnDelete() const;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

  private:
    QPointer<ui::BarButtonItem> m_btnDelete;
    QPointer<ui::BarButtonItem> m_btnSettings;
    QPointer<ui::Label> m_lblCounter;
    friend class ImageViewRoot;

    void layoutForBounds();
    QRect pagerFrame() const;
    void updateButtons();
    void updateTitle();
    void configurePage(ImageScrollView* page, int index);
    ImageScrollView* dequeueRecycledPage();
    void recycle(ImageScrollView* page);
    void keepNeighboursDecoded();
    void showDecoded(const imaging::DecodedImage& decoded);
    void addTransition(const ui::LayerTransition& transition, const QPixmap& before);
    void pauseSlideShow();
    void resumeSlideShow();
    void scheduleSlide(double seconds);
    void deleteCurrentImage();
    // Actions menu.
    void emailPhoto();
    void saveToClipboard();
    void saveToPhotoAlbum();
    void printPhoto();
    void presentPrinter(QImage image);
    static void showPrintError(const QString& reason);
    enum class BusyAction { None, Save, Print };
    void startBusy(BusyAction action);
    void endBusy();
    void dropBusyAction();

    // What the screen's own bar shows (the stack's bar is hidden).
    ui::NavigationItem m_barItem{this};
    QPointer<ui::TapGestureRecognizer> m_tap;
    imaging::ImagePrefetcher* m_prefetcher = nullptr;
    // The full-size decode of an action (print, photo album); leaving the screen drops it.
    fnd::BackgroundTask m_actionTask;
    BusyAction m_busyAction = BusyAction::None;
    bool m_showPaused = false;
    fnd::ObserverToken m_lockShown;
    fnd::ObserverToken m_lockHidden;
    bool m_rotating = false;
    struct PageState {
        QPointF centre;
        double scale = 0;
    };
    QHash<int, PageState> m_rotationStates;
    // The busy panel while this screen works.
    DisplayHold m_busy;
};
