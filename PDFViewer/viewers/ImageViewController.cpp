/*
 * Shows a folder's pictures one per page in a horizontal pager, between a top bar and a toolbar
 * that a single tap slides off screen and back. Only the pages in view exist as ImageScrollView
 * widgets; others are cleared and kept in a pool for reuse as the pager scrolls. An
 * ImagePrefetcher decodes the shown picture and its neighbours, and each decode reaches the
 * visible page with the same path. imgTag is the current picture's index, which the buttons, the
 * arrow keys, the counter and the prefetch list all follow. Rotations and size changes save the
 * scroll fraction and each page's centre and zoom first, then restore them.
 */
#include "viewers/ImageViewController.h"
#include "common/ThemePalette.h"

#include "common/Names.h"
#include "common/Utility.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/RunLoop.h"
#include "imaging/ImagePrefetcher.h"
#include "shell/MTAppDelegate.h"
#include "ui/Animation.h"
#include "ui/BarButtonItem.h"
#include "ui/FirstResponder.h"
#include "ui/Font.h"
#include "ui/GestureRecognizer.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/PagingScrollView.h"
#include "ui/Toolbar.h"
#include "viewers/ImageScrollView.h"

#include <QKeyEvent>
#include <QPalette>
#include <QResizeEvent>
#include <cmath>

namespace {
// Height of both the top bar and the toolbar; with the bars shown the pager gets the view's height
// minus twice this.
constexpr int kBarHeight = 44;
// Inset on each side of a page inside its pager-width slot, so neighbouring pictures are kept
// apart by twice this.
constexpr int kPageGap = 2;
} // namespace

// The screen's view: lays the bars and the pager out on every size change, and turns
// pages with the arrow keys.
class ImageViewRoot : public QWidget {
  public:
    // StrongFocus lets the root take key events, so the arrow keys reach keyPressEvent.
    explicit ImageViewRoot(ImageViewController& owner) : m_owner(owner) {
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, ThemePalette::viewerBackground());
        setPalette(p);
    }

  protected:
    // Every size change lays the bars, the pager and its pages out again.
    void resizeEvent(QResizeEvent*) override { m_owner.layoutForBounds(); }
    // Keys other than Left and Right go on to QWidget's own handling.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Right)
            m_owner.loadNextImage();
        else if (event->key() == Qt::Key_Left)
            m_owner.loadPreviousImage();
        else
            QWidget::keyPressEvent(event);
    }

  private:
    // Held by reference, so this root must not outlive its controller.
    ImageViewController& m_owner;
};

ImageViewController::ImageViewController(QObject* parent)
    : ui::ViewController(parent), m_prefetcher(new imaging::ImagePrefetcher(this)) {
    // Pictures turn with the device whatever the rotation lock says.
    setTurnsDespiteRotationLock(true);
    // A decode reaches only pages currently in view; a page tiled later takes the cached result in
    // configurePage.
    m_prefetcher->onDecoded = [this](const imaging::DecodedImage& decoded) { showDecoded(decoded); };
    // Screen size: the longer side, so either orientation is served by the same decode.
    const QSize screen = fnd::Device::screenSize();
    m_prefetcher->setBox(qMax(screen.width(), screen.height()));
}

// Cancels every run-loop callback owned by this controller, including a pending single tap.
// Recycled pages have no parent after recycle, so they are deleted here.
ImageViewController::~ImageViewController() {
    dropBusyAction();
    fnd::RunLoop::cancel(this);
    qDeleteAll(recycledPages);
}

// --- Set-up -------------------------------------------------------------------------------

void ImageViewController::loadView() {
    auto* root = new ImageViewRoot(*this);

    // Each scroll step retiles the pages; the end of a fling settles imgTag on the page in view.
    auto* pager = new ui::PagingScrollView(root);
    pager->setPagingEnabled(true);
    pager->onScroll = [this](ui::PagingScrollView*) { scrollViewDidScroll(); };
    pager->onEndDecelerating = [this](ui::PagingScrollView*) { scrollViewDidEndDecelerating(); };
    pagingScrollView = pager;

    topView = new QWidget(root);
    // Presses on the counter overlay reach the pager beneath it.
    topView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lblCounter = new ui::Label({}, topView);
    m_lblCounter->setTextColor(ThemePalette::overlayText());
    m_lblCounter->setTextAlignment(Qt::AlignHCenter);
    m_lblCounter->setStyleSheet(ThemePalette::counterStyleSheet());

    navBar = new ui::NavigationBar(root);
    navBar->setBackgroundImage(ui::Image::named(QStringLiteral("navigationbar-ipad.png")));
    if (fnd::Device::isPad())
        navBar->setTintColor(ThemePalette::tint());
    btnDone = new ui::BarButtonItem(QStringLiteral("Back"), ui::BarButtonItem::Style::Bordered);
    btnDone->onTap = [this](ui::BarButtonItem*) { BackClicked(); };
    m_btnSettings = new ui::BarButtonItem(QStringLiteral("Settings"), ui::BarButtonItem::Style::Bordered);
    m_btnSettings->onTap = [this](ui::BarButtonItem*) { presentSlideSettingViewControoler(); };
    // The bar item is handed to navBar in viewDidLoad.
    m_barItem.setLeftBarButtonItem(btnDone);
    m_barItem.setRightBarButtonItem(m_btnSettings);

    bottomView = new ui::Toolbar(root);
    btnAction = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Action, this);
    btnAction->onTap = [this](ui::BarButtonItem* item) { importBtnClicked(item); };
    btnBack = new ui::BarButtonItem(QStringLiteral("◀"), ui::BarButtonItem::Style::Plain, this);
    btnBack->onTap = [this](ui::BarButtonItem*) { loadPreviousImage(); };
    btnPlay = new ui::BarButtonItem(QStringLiteral("Play"), ui::BarButtonItem::Style::Bordered, this);
    // While isSingleTap is set, Play stops the show and toggles the bars as a tap does; otherwise
    // it starts SlideShow.
    btnPlay->onTap = [this](ui::BarButtonItem*) {
        if (isSingleTap) {
            slideShowStop();
            handleTap();
        } else {
            SlideShow();
        }
    };
    btnNextImage = new ui::BarButtonItem(QStringLiteral("▶"), ui::BarButtonItem::Style::Plain, this);
    btnNextImage->onTap = [this](ui::BarButtonItem*) { loadNextImage(); };
    m_btnDelete = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Trash, this);
    m_btnDelete->onTap = [this](ui::BarButtonItem* item) { deleteImageClicked(item); };
    // Each call makes a new spacer item, so the two fixed gaps are separate items.
    const auto flexible = [this] {
        return new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace, this);
    };
    const auto fixed = [this] {
        auto* space = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FixedSpace, this);
        space->setWidth(24);
        return space;
    };
    // Flexible spaces on both sides keep the back, play and next buttons centred between Action
    // and Trash.
    bottomView->setItems(
        {btnAction, flexible(), btnBack, fixed(), btnPlay, fixed(), btnNextImage, flexible(), m_btnDelete});
    setView(root);
}

// Runs after loadView, whose widgets it uses.
void ImageViewController::viewDidLoad() {
    bottomView->setTintColor(ThemePalette::viewerToolbarTint());
    m_tap = new ui::TapGestureRecognizer(1, this);
    m_tap->addToView(pagingScrollView);
    // The single tap is deferred under the tag "singleTap"; a page's double tap cancels that tag,
    // so a zoom does not also toggle the bars.
    m_tap->onAction = [this](ui::GestureRecognizer*) {
        // Wait for a possible second tap, which zooms instead.
        fnd::RunLoop::after(
            this, kSingleTapDelay, [this] { handleTapGest(); }, QStringLiteral("singleTap"));
    };
    appDelegate = MTAppDelegate::shared();
    auto& centre = fnd::NotificationCenter::defaultCenter();
    // The lock screen pauses the slide show and its dismissal resumes it.
    m_lockShown =
        centre.addObserver(Notice::LockShown, [this](const fnd::Notification&) { pauseSlideShow(); });
    m_lockHidden =
        centre.addObserver(Notice::LockHidden, [this](const fnd::Notification&) { resumeSlideShow(); });
    // A stale flag of an earlier viewer must not shift this one's centring.
    if (appDelegate)
        appDelegate->isFullScreen = isNav;
    // Created without a parent; it is given to the bar item as its title view.
    lblTitle = new ui::Label;
    lblTitle->setTextFont(ThemePalette::fileNameFont());
    lblTitle->setTextColor(ThemePalette::overlayText());
    lblTitle->setTextAlignment(Qt::AlignHCenter);
    lblTitle->setAdjustsFontSizeToFitWidth(true);
    m_barItem.setTitleView(lblTitle);
    navBar->setItem(&m_barItem, {});
}

// The navigation controller's own bar is hidden because this screen draws navBar itself.
void ImageViewController::viewWillAppear(bool) {
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true);
    navigationItem().setHidesBackButton(true);
    // Clamps imgTag into the list, 0 for an empty list; e.g. 7 with five pictures becomes 4.
    imgTag = arrImgCount.isEmpty() ? 0 : qBound(0, imgTag, int(arrImgCount.size()) - 1);
    animationDuration = 1.0;
    bottomView->raise();
    updateButtons();
    setFrame();
    pagingScrollView->setContentSize(contentSizeForPagingScrollView());
    // isfirst makes tilePages scroll straight to imgTag; isRefresh makes it rebuild every page for
    // the new frame.
    isfirst = true;
    isRefresh = true;
    tilePages();
    // Raised after tiling, so pages added to the pager stay beneath the bar.
    navBar->raise();
    // The arrow keys turn pages from the start, without a click first.
    ui::FirstResponder::request(view());
}

void ImageViewController::viewDidAppear(bool) {
    resumeSlideShow();
}

void ImageViewController::viewWillDisappear(bool) {
    dropBusyAction();
    pauseSlideShow();
    // A deferred single tap must not toggle bars after the screen has gone.
    fnd::RunLoop::cancel(this, QStringLiteral("singleTap"));
    // The lists below show their bar again.
    if (auto* nav = navigationController(); nav && presentedViewController() == nullptr)
        nav->setNavigationBarHidden(false);
}

// --- Geometry -----------------------------------------------------------------------------

QRect ImageViewController::pagerFrame() const {
    // view() is reached only once the view is loaded, through const_cast since it is not const;
    // before that the size is empty.
    const QSize size = isViewLoaded() ? const_cast<ImageViewController*>(this)->view()->size() : QSize();
    // The pictures fit between the bars, or the whole screen once the bars have gone.
    if (isNav)
        return {QPoint(0, 0), size};
    // E.g. a 768×1024 view gives (0, 44, 768, 936); qMax stops the height going negative in a view
    // shorter than both bars.
    return {0, kBarHeight, size.width(), qMax(0, size.height() - 2 * kBarHeight)};
}

void ImageViewController::setFrame() {
    if (pagingScrollView)
        pagingScrollView->setGeometry(pagerFrame());
}

QSize ImageViewController::contentSizeForPagingScrollView() const {
    const QRect pager = pagerFrame();
    // One pager width per picture, e.g. three pictures at 768 give 2304×height.
    return {pager.width() * int(arrImgCount.size()), pager.height()};
}

QRect ImageViewController::frameForPageAtIndex(int index) const {
    const QRect bounds = pagingScrollView ? pagingScrollView->bounds() : QRect();
    // Page i sits at i×width plus the gap; e.g. width 768, index 2 gives x 1538 and width 764.
    return {bounds.width() * index + kPageGap, bounds.y(), bounds.width() - 2 * kPageGap, bounds.height()};
}

void ImageViewController::layoutForBounds() {
    if (!pagingScrollView)
        return;
    const QSize size = view()->size();
    const int width = size.width();
    if (navBar)
        navBar->setGeometry(0, isNav ? -kBarHeight : 0, width, kBarHeight);
    if (bottomView)
        bottomView->setGeometry(0, isNav ? size.height() + kBarHeight : size.height() - kBarHeight, width,
                                kBarHeight);
    if (topView) {
        // The counter sits 8 below the top bar, or 8 below the top edge in full screen, and is
        // centred 100 wide.
        topView->setGeometry(0, (isNav ? 0 : kBarHeight) + 8, width, 28);
        m_lblCounter->setGeometry(width / 2 - 50, 0, 100, 28);
    }
    // A size change keeps the page in view, as a rotation does.
    willRotateToInterfaceOrientationDuration(fnd::Device::orientation(), 0);
    // With zero duration both rotation steps run at once: the first saves the scroll fraction and
    // page states, this one relays out and restores them.
    willAnimateRotationToInterfaceOrientationDuration(fnd::Device::orientation(), 0);
}

ImageScrollView* ImageViewController::visiblePageForIndex(int index) const {
    // Linear search over the tiled pages; null when index is not tiled.
    for (ImageScrollView* page : visiblePages)
        if (int(page->index()) == index)
            return page;
    return nullptr;
}

// --- Tiling -------------------------------------------------------------------------------

void ImageViewController::tilePages() {
    if (!pagingScrollView)
        return;
    const int count = int(arrImgCount.size());
    const QRect bounds = pagingScrollView->bounds();
    // Nothing to show, or no width yet to divide by.
    if (count == 0 || bounds.width() <= 0)
        return;
    // Pages overlapping the pager's bounds; e.g. width 768 and left edge 1000 give first 1 and
    // last 2.
    int first = qMax(0, int(std::floor(double(bounds.left()) / bounds.width())));
    int last = qMin(count - 1, int(std::floor(double(bounds.left() + bounds.width() - 1) / bounds.width())));
    // On the first pass after appearing, only the imgTag page is tiled and the pager jumps to it;
    // the view's width equals the pager's, since the pager always spans it.
    if (isfirst) {
        imgTag = qBound(0, imgTag, count - 1);
        first = last = imgTag;
        updateTitle();
        isfirst = false;
        pagingScrollView->setContentOffset(QPoint(imgTag * view()->width(), 0));
    }
    // Iterates a copy because recycle removes entries from visiblePages.
    for (ImageScrollView* page : QList<ImageScrollView*>(visiblePages))
        if (int(page->index()) < first || int(page->index()) > last)
            recycle(page);
    for (int i = first; i <= last; ++i) {
        if (visiblePageForIndex(i))
            continue;
        ImageScrollView* page = dequeueRecycledPage();
        configurePage(page, i);
        pagingScrollView->addSubview(page);
        visiblePages << page;
    }
    // Recycles and rebuilds all visible pages so they take the current frame; a rebuilt page shows
    // its cached decode, or stays empty until onDecoded delivers one.
    if (isRefresh) {
        isRefresh = false;
        for (ImageScrollView* page : QList<ImageScrollView*>(visiblePages))
            recycle(page);
        for (int i = first; i <= last; ++i) {
            ImageScrollView* page = dequeueRecycledPage();
            configurePage(page, i);
            pagingScrollView->addSubview(page);
            visiblePages << page;
        }
    }
    keepNeighboursDecoded();
}

// Reused pages keep the callbacks wired when they were first made; takeLast reuses the most
// recently recycled page.
ImageScrollView* ImageViewController::dequeueRecycledPage() {
    if (recycledPages.isEmpty()) {
        auto* page = new ImageScrollView;
        // A page that took the press to pan still lets the tap recognizer toggle the bars.
        page->onTapWhilePanning = [this] { m_tap->tap(QPoint()); };
        page->onDoubleTap = [this] { fnd::RunLoop::cancel(this, QStringLiteral("singleTap")); };
        return page;
    }
    return recycledPages.takeLast();
}

// Detaches and clears the page before pooling it; callers iterating visiblePages must iterate a
// copy.
void ImageViewController::recycle(ImageScrollView* page) {
    visiblePages.removeAll(page);
    page->hide();
    page->setParent(nullptr);
    page->clear();
    recycledPages << page;
}

void ImageViewController::configurePage(ImageScrollView* page, int index) {
    page->setIndex(unsigned(index));
    page->setPath(arrImgCount.value(index));
    page->setGeometry(frameForPageAtIndex(index));
    // A failed decode still yields an entry, shown as an empty page with the unreadable notice.
    if (const imaging::DecodedImage* decoded = m_prefetcher->image(page->path()))
        page->displayImage(decoded->image, decoded->fullSize,
                           decoded->isValid() ? QString() : ImageScrollView::kUnreadableNotice);
    else
        page->clear();
}

void ImageViewController::keepNeighboursDecoded() {
    const int count = int(arrImgCount.size());
    if (count == 0) {
        // An empty list asks the prefetcher to keep nothing.
        m_prefetcher->keep({});
        return;
    }
    // The shown page first, then the one ahead, then the one behind.
    QStringList wanted;
    for (const ImageScrollView* page : visiblePages)
        wanted << page->path();
    // E.g. imgTag 0 of 3 with page 0 visible gives [p0, p1]; index −1 is skipped and no path is
    // listed twice.
    for (int index : {imgTag, imgTag + 1, imgTag - 1})
        if (index >= 0 && index < count && !wanted.contains(arrImgCount[index]))
            wanted << arrImgCount[index];
    m_prefetcher->keep(wanted);
}

void ImageViewController::showDecoded(const imaging::DecodedImage& decoded) {
    // Matches by path, so every visible page with that path is updated and pages out of view
    // ignore the decode.
    for (ImageScrollView* page : visiblePages)
        if (page->path() == decoded.path)
            page->displayImage(decoded.image, decoded.fullSize,
                               decoded.isValid() ? QString() : ImageScrollView::kUnreadableNotice);
}

// Blocks until queued decodes and each visible page's sharp detail have finished.
void ImageViewController::finishDecoding() {
    m_prefetcher->waitForPending();
    for (ImageScrollView* page : visiblePages)
        page->finishDetail();
}

// --- Scrolling ----------------------------------------------------------------------------

void ImageViewController::scrollViewDidScroll() {
    tilePages();
}

void ImageViewController::scrollViewDidEndDecelerating() {
    const int count = int(arrImgCount.size());
    // The page that fills the pager once it has settled.
    if (pagingScrollView && pagingScrollView->width() > 0 && count > 0) {
        // Integer division of the offset by the pager width, clamped to the list; e.g. offset 1536
        // at width 768 gives 2. imgTag moves only if that page is tiled.
        const int settled =
            qBound(0, pagingScrollView->contentOffset().x() / pagingScrollView->width(), count - 1);
        if (visiblePageForIndex(settled))
            imgTag = settled;
    }
    updateTitle();
    btnBack->setEnabled(count > 0 && imgTag > 0);
    btnNextImage->setEnabled(count > 0 && (imgTag == 0 || imgTag + 1 != count));
    keepNeighboursDecoded();
}

void ImageViewController::updateButtons() {
    if (!btnBack)
        return;
    const int count = int(arrImgCount.size());
    // Both arrows need at least two pictures; e.g. imgTag 0 of 3 enables only next.
    btnBack->setEnabled(count > 1 && imgTag > 0);
    btnNextImage->setEnabled(count > 1 && imgTag < count - 1);
}

void ImageViewController::updateTitle() {
    if (!lblTitle)
        return;
    // The title is the current picture's file name; the counter is 1-based, e.g. imgTag 2 of 5
    // shows "3 of 5".
    lblTitle->setText(fnd::FileOps::lastPathComponent(currentImagePath()));
    setTitle(lblTitle->text());
    // The bar sizes its title view from the text.
    m_barItem.setTitle(lblTitle->text());
    if (m_lblCounter)
        m_lblCounter->setText(arrImgCount.isEmpty()
                                  ? QString()
                                  : QStringLiteral("%1 of %2").arg(imgTag + 1).arg(arrImgCount.size()));
}

// --- Previous, next, back -----------------------------------------------------------------

void ImageViewController::BackClicked() {
    // imgTag is reset before the screen is popped.
    imgTag = 0;
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void ImageViewController::loadPreviousImage() {
    if (imgTag < 1 || !pagingScrollView)
        return;
    // The snapshot is taken before the page changes so the push transition runs from the old
    // picture to the new one.
    const QPixmap before = ui::LayerTransition::picture(pagingScrollView);
    --imgTag;
    pagingScrollView->setContentOffset(QPoint(imgTag * view()->width(), 0));
    tilePages();
    btnNextImage->setEnabled(true);
    btnBack->setEnabled(imgTag != 0);
    updateTitle();
    addTransition({QString::fromLatin1(ui::LayerTransition::kPush),
                   QString::fromLatin1(ui::LayerTransition::kFromLeft), 0.7,
                   QString::fromLatin1(ui::LayerTransition::kEaseOut), QStringLiteral("animation")},
                  before);
}

void ImageViewController::loadNextImage() {
    const int count = int(arrImgCount.size());
    // With an empty list count−1 is −1, so this returns at once.
    if (imgTag >= count - 1 || !pagingScrollView)
        return;
    const QPixmap before = ui::LayerTransition::picture(pagingScrollView);
    ++imgTag;
    pagingScrollView->setContentOffset(QPoint(imgTag * view()->width(), 0));
    tilePages();
    btnBack->setEnabled(true);
    btnNextImage->setEnabled(imgTag + 1 != count);
    updateTitle();
    addTransition({QString::fromLatin1(ui::LayerTransition::kPush),
                   QString::fromLatin1(ui::LayerTransition::kFromRight), 0.5,
                   QString::fromLatin1(ui::LayerTransition::kEaseOut), QStringLiteral("animation")},
                  before);
}

void ImageViewController::addTransition(const ui::LayerTransition& transition, const QPixmap& before) {
    // The transition is kept in animation as well as added to the pager's layer with the snapshot.
    animation = transition;
    transition.addToLayer(pagingScrollView, before);
}

// --- Full screen --------------------------------------------------------------------------

void ImageViewController::handleTapGest() {
    // A deferred single tap also stops the slide show when it is running or paused.
    if (isSingleTap || m_showPaused)
        slideShowStop();
    handleTap();
}

void ImageViewController::handleTap() {
    if (!isViewLoaded())
        return;
    const QSize size = view()->size();
    const int width = size.width();
    // isNav is flipped before the animation, so setFrame inside it already sizes the pager for the
    // new state.
    if (!isNav) {
        isNav = true;
        if (appDelegate)
            appDelegate->isFullScreen = true;
        ui::Animation::run(this, 0.2, [this, size, width] {
            navBar->setGeometry(0, -kBarHeight, width, kBarHeight);
            bottomView->setGeometry(0, size.height() + kBarHeight, width, kBarHeight);
            setFrame();
            topView->setGeometry(0, 8, width, 28);
            lblTitle->setVisible(false);
        });
    } else {
        isNav = false;
        ui::Animation::run(
            this, 0.2,
            [this, size, width] {
                lblTitle->setVisible(true);
                setFrame();
                navBar->setGeometry(0, 0, width, kBarHeight);
                bottomView->setGeometry(0, size.height() - kBarHeight, width, kBarHeight);
                topView->setGeometry(0, kBarHeight + 8, width, 28);
                navBar->show();
            },
            [this] { bottomView->show(); });
        if (appDelegate)
            appDelegate->isFullScreen = false;
    }
    // Frames changed, so the content size is recomputed and every page rebuilt for it.
    pagingScrollView->setContentSize(contentSizeForPagingScrollView());
    isRefresh = true;
    tilePages();
}

// --- Rotation -----------------------------------------------------------------------------

bool ImageViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    return true;
}

void ImageViewController::willRotateToInterfaceOrientationDuration(fnd::Orientation, double) {
    if (!pagingScrollView)
        return;
    const double offset = pagingScrollView->contentOffset().x();
    const double width = pagingScrollView->bounds().width();
    // Before the first layout there is no width to divide by.
    if (width <= 0)
        return;
    // E.g. offset 1152 at width 768 saves page 1 and fraction 0.5; an overscroll before the first
    // page saves page 0 with a negative fraction.
    if (offset >= 0) {
        firstVisiblePageIndexBeforeRotation = int(std::floor(offset / width));
        percentScrolledIntoFirstVisiblePage = (offset - firstVisiblePageIndexBeforeRotation * width) / width;
    } else {
        firstVisiblePageIndexBeforeRotation = 0;
        percentScrolledIntoFirstVisiblePage = offset / width;
    }
    m_rotationStates.clear();
    // Each tiled page's centre and zoom are saved under its index before the bounds change.
    for (ImageScrollView* page : visiblePages)
        m_rotationStates.insert(int(page->index()),
                                {page->pointToCenterAfterRotation(), page->scaleToRestoreAfterRotation()});
    m_rotating = true;
}

void ImageViewController::willAnimateRotationToInterfaceOrientationDuration(fnd::Orientation, double) {
    if (!pagingScrollView)
        return;
    // setFrame runs first so the pager's bounds have the new width before pages are placed.
    setFrame();
    pagingScrollView->setContentSize(contentSizeForPagingScrollView());
    for (ImageScrollView* page : visiblePages) {
        // A page with no saved state restores its own current centre and zoom.
        const PageState saved = m_rotationStates.value(
            int(page->index()), {page->pointToCenterAfterRotation(), page->scaleToRestoreAfterRotation()});
        page->setGeometry(frameForPageAtIndex(int(page->index())));
        page->setMaxMinZoomScalesForCurrentBounds();
        page->restoreCenterPoint(saved.centre, saved.scale);
    }
    const double width = pagingScrollView->bounds().width();
    // Only after willRotate…; e.g. new width 1024 with page 1 and fraction 0.5 gives offset 1536.
    if (m_rotating && width > 0)
        pagingScrollView->setContentOffset(
            QPoint(int(std::lround(width * percentScrolledIntoFirstVisiblePage +
                                   width * firstVisiblePageIndexBeforeRotation)),
                   0));
    m_rotating = false;
    m_rotationStates.clear();
}

// These widgets exist only after loadView has run.
ui::Label* ImageViewController::lblCounter() const {
    return m_lblCounter;
}

ui::BarButtonItem* ImageViewController::btnSettings() const {
    return m_btnSettings;
}

ui::BarButtonItem* ImageViewController::btnDelete() const {
    return m_btnDelete;
}
