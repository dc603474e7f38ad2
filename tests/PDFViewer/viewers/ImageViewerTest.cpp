/*
 * Drives the image viewer through the app test harness. ImageViewerTest writes real picture files
 * into an Album folder under Documents and pushes an ImageViewController with a path list and a
 * start tag. It then drives paging, tiling, zoom, taps, rotation and the delete and action sheets
 * through the controller's own hooks, checking its fields, labels and page geometry. Decoding is
 * deferred, so open() and the tests call finishDecoding before a page is expected to hold its
 * picture. TearDown clears the shared mail composer, because one test installs a composer that
 * lives on its own stack. Free helpers synthesise mouse, double-click and Ctrl+wheel input and
 * count stripe changes in a grabbed page to tell a sharp zoom from a blurred one.
 */
#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "imaging/ImagePrefetcher.h"
#include "mail/MailComposer.h"
#include "photos/PhotoAlbum.h"
#include "print/PrintController.h"
#include "support/AppHarness.h"
#include "ui/BarButtonItem.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/PagingScrollView.h"
#include "ui/Pasteboard.h"
#include "ui/Toolbar.h"
#include "viewers/ImageScrollView.h"
#include "viewers/ImageViewController.h"

#include <QApplication>
#include <QDir>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QWheelEvent>
#include <sys/stat.h>

using fnd::Paths;
using fnd::SettingsStore;

namespace {

// Stands in for the mail screen: every message handed to compose is kept in sent and at once
// reported as Sent. Setting canSend to false makes canSendMail report no account, so the viewer
// should not call compose at all.
class RecordingComposer : public mail::MailComposer {
  public:
    bool canSend = true;
    QList<mail::MailMessage> sent;
    bool canSendMail() const override { return canSend; }
    // The message is stored first, then finished is called with Sent and an empty second argument,
    // and only when a callback was given.
    void compose(const mail::MailMessage& message, Finished finished) override {
        sent << message;
        if (finished)
            finished(mail::MailComposeResult::Sent, {});
    }
};

} // namespace

// The fixture gives every test a launched app, a fresh Album folder and helpers that open a viewer
// on a list of paths and reach its current page.
class ImageViewerTest : public AppTest {
  protected:
    // The app is launched before the folder is made, and every image helper writes into that
    // folder; tests that need an album holding exactly their own files remove it and make it
    // again.
    void SetUp() override {
        AppTest::SetUp();
        launch();
        folder = makeFolder(Paths::documents() + "/Album");
    }
    // The shared composer is reset before base teardown, because
    // ActionsMailCopySaveAndPrintTheShownFile installs a RecordingComposer that ends with the test
    // body.
    void TearDown() override {
        mail::MailComposer::setShared(nullptr);
        AppTest::TearDown();
    }

    // A picture of `size` in one colour, written in the format of the name's extension.
    QString makeImage(const QString& name, QSize size = {64, 48}, QColor colour = Qt::darkCyan) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = folder + "/" + name;
        // A failed write is reported with the file name but does not stop the test; the path is
        // returned either way.
        EXPECT_TRUE(image.save(path)) << name.toStdString();
        return path;
    }
    // Files are named img0.png to img{count-1}.png, the names that the title checks expect for
    // each tag.
    QStringList makeImages(int count, QSize size = {64, 48}) {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << makeImage(QStringLiteral("img%1.png").arg(i), size);
        return paths;
    }
    // The list and the tag are set before the push, so the viewer starts on that entry. Ownership
    // passes to the navigation stack, and the returned reference stays valid until the controller
    // is popped and flushDeletes runs. finishDecoding runs last so the first shown page already
    // has its picture.
    ImageViewController& open(const QStringList& paths, int tag) {
        auto screen = std::make_unique<ImageViewController>();
        screen->arrImgCount = paths;
        screen->imgTag = tag;
        // The viewer's random source is a fixed linear congruential step that returns the top 24
        // bits, so any random choice repeats run to run. From seed 7: 7 × 1103515245 + 12345 =
        // 7724619060, mod 2^32 = 3429651764, shifted right by 8 = 13397077.
        screen->random = [this] { return quint32(m_seed = m_seed * 1103515245u + 12345u) >> 8; };
        ImageViewController* raw = screen.get();
        nav().pushViewController(std::move(screen), false);
        raw->finishDecoding();
        return *raw;
    }
    // Null when the top controller is not an image viewer, which is how the tests see that the
    // viewer has closed.
    ImageViewController* viewerOnTop() const {
        return qobject_cast<ImageViewController*>(nav().topViewController());
    }
    // The visible page whose index is the current tag; null when no such page is tiled in.
    static ImageScrollView* shownPage(ImageViewController& v) { return v.visiblePageForIndex(v.imgTag); }
    // A single tap only takes effect once the double-tap window has passed, so the clock is
    // advanced by kSingleTapDelay for the tap to land.
    static void tap(ImageViewController& v) {
        v.tapRecognizer()->tap(QPoint(100, 100));
        TestClock::advance(ImageViewController::kSingleTapDelay);
    }
    static QString counter(ImageViewController& v) { return v.lblCounter()->text(); }

    // Absolute path of the Album folder; tests that need a clean set remove it and assign it
    // again.
    QString folder;
    // Generator state shared by every viewer a test opens, so a second viewer continues the
    // sequence rather than repeating it.
    quint32 m_seed = 7;
};

TEST_F(ImageViewerTest, ButtonsAndTitleFollowThePosition) {
    // previous and next are the expected enabled states of the back and next buttons; shownTag is
    // the tag after clamping.
    struct Case {
        int count, tag;
        bool previous, next;
        int shownTag;
    };
    // One image: both off; first; last; middle; a tag past the end is clamped to the last.
    for (const Case& c : {Case{1, 0, false, false, 0}, Case{4, 0, false, true, 0}, Case{4, 3, true, false, 3},
                          Case{4, 2, true, true, 2}, Case{4, 9, true, false, 3}}) {
        SCOPED_TRACE(testing::Message() << c.count << "/" << c.tag);
        // Each case starts from an empty album holding exactly c.count images.
        QDir(folder).removeRecursively();
        folder = makeFolder(Paths::documents() + "/Album");
        ImageViewController& v = open(makeImages(c.count), c.tag);
        EXPECT_EQ(v.imgTag, c.shownTag);
        EXPECT_EQ(v.btnBack->isEnabled(), c.previous);
        EXPECT_EQ(v.btnNextImage->isEnabled(), c.next);
        EXPECT_EQ(v.lblTitle->text(), QStringLiteral("img%1.png").arg(c.shownTag));
        // The counter is one-based: tag 3 of 4 images reads "4 of 4".
        EXPECT_EQ(counter(v), QStringLiteral("%1 of %2").arg(c.shownTag + 1).arg(c.count));
        ASSERT_NE(shownPage(v), nullptr);
        EXPECT_TRUE(shownPage(v)->hasImage());
        // The viewer is popped and its deletion flushed, so the next case opens its viewer on a
        // clean stack.
        nav().popViewControllerAnimated(false);
        UiDriver::flushDeletes();
    }
    // The list below gets its bar back.
    EXPECT_FALSE(nav().isNavigationBarHidden());
}

TEST_F(ImageViewerTest, PagesBothWaysWithPushTransitionsAndNoOpsAtTheEnds) {
    ImageViewController& v = open(makeImages(3), 0);
    // At the first image, going back changes nothing and sets no transition.
    v.loadPreviousImage();
    EXPECT_EQ(v.imgTag, 0);
    EXPECT_TRUE(v.animation.isNull());

    v.loadNextImage();
    EXPECT_EQ(v.imgTag, 1);
    EXPECT_EQ(v.lblTitle->text(), "img1.png");
    // Forward paging pushes from the right in 0.5 s; the pager sits at tag × view width, here one
    // width for tag 1.
    EXPECT_EQ(v.animation, (ui::LayerTransition{"push", "fromRight", 0.5, "easeOut", "animation"}));
    EXPECT_EQ(v.pagingScrollView->contentOffset().x(), v.view()->width());
    // Two more calls: the first reaches tag 2, the last image, and the second does nothing.
    v.loadNextImage();
    v.loadNextImage();
    EXPECT_EQ(v.imgTag, 2);
    EXPECT_FALSE(v.btnNextImage->isEnabled());
    EXPECT_TRUE(v.btnBack->isEnabled());

    v.loadPreviousImage();
    EXPECT_EQ(v.imgTag, 1);
    // Backward paging pushes from the left and takes 0.7 s.
    EXPECT_EQ(v.animation, (ui::LayerTransition{"push", "fromLeft", 0.7, "easeOut", "animation"}));
    EXPECT_TRUE(v.btnNextImage->isEnabled());
    // The page for the new tag may have been rebuilt, so decoding is finished before its picture
    // is checked.
    v.finishDecoding();
    EXPECT_TRUE(shownPage(v)->hasImage());
}

// The pager is swept across five pages in quarter-page steps. At whole-page offsets exactly one
// page is visible; between them two are. Visible pages must sit in the content view, intersect the
// bounds and have distinct indices, while recycled pages must be detached.
TEST_F(ImageViewerTest, TilingKeepsOnlyIntersectingPagesAndRecyclesThem) {
    ImageViewController& v = open(makeImages(5), 0);
    QSet<ImageScrollView*> made;
    const int width = v.pagingScrollView->width();
    // Seventeen offsets from 0 to four widths. For example, step 5 is 1.25 widths, so pages 1 and
    // 2 are visible.
    for (int step = 0; step <= 4 * 4; ++step) {
        v.pagingScrollView->setContentOffset(QPoint(step * width / 4, 0));
        const bool between = step % 4 != 0;
        EXPECT_EQ(v.visiblePages.size(), between ? 2 : 1) << step;
        QSet<unsigned> indices;
        for (ImageScrollView* page : v.visiblePages) {
            made.insert(page);
            indices.insert(page->index());
            EXPECT_EQ(page->parentWidget(), v.pagingScrollView->contentView());
            EXPECT_TRUE(page->geometry().intersects(v.pagingScrollView->bounds()));
        }
        EXPECT_EQ(indices.size(), v.visiblePages.size());
        for (ImageScrollView* page : v.recycledPages)
            EXPECT_EQ(page->parentWidget(), nullptr);
    }
    // A refresh page and the two of a scroll: never more than one page per index in view.
    EXPECT_LE(made.size(), 3);
    // Pictures kept decoded: the shown ones and their neighbours, not all five.
    v.finishDecoding();
    // The prefetcher keeps at most three decoded pictures, not all five.
    EXPECT_LE(v.prefetcher().decodedCount(), 3);
}

TEST_F(ImageViewerTest, ADragSettlesOnTheNextPageAndOneImageKeepsTheQuirk) {
    ImageViewController& v = open(makeImages(3), 0);
    // A leftward drag of half a page, when released, settles on page 1 with the pager at exactly
    // one width.
    v.pagingScrollView->drag(-v.pagingScrollView->width() / 2);
    v.pagingScrollView->endDragging();
    EXPECT_EQ(v.imgTag, 1);
    EXPECT_EQ(v.lblTitle->text(), "img1.png");
    EXPECT_EQ(v.pagingScrollView->contentOffset().x(), v.pagingScrollView->width());
    // A short drag falls back onto the same page.
    v.pagingScrollView->drag(-20);
    v.pagingScrollView->endDragging();
    EXPECT_EQ(v.imgTag, 1);
    nav().popViewControllerAnimated(false);
    UiDriver::flushDeletes();

    // A fresh album with a single image for the second half of the test.
    QDir(folder).removeRecursively();
    folder = makeFolder(Paths::documents() + "/Album");
    ImageViewController& single = open(makeImages(1), 0);
    EXPECT_FALSE(single.btnNextImage->isEnabled());
    // After a drag on the only image, the next button reads enabled, but tapping it leaves the tag
    // at 0 and the pager at offset 0.
    single.pagingScrollView->drag(-30);
    single.pagingScrollView->endDragging();
    EXPECT_TRUE(single.btnNextImage->isEnabled());
    single.btnNextImage->tap();
    EXPECT_EQ(single.imgTag, 0);
    EXPECT_EQ(single.pagingScrollView->contentOffset().x(), 0);
}

// A 100 × 50 picture would need a fit above 3, so its lower and upper limits both sit at 3 and a
// request for 5 is held at 3. A 3000 × 2000 picture fits at min(page width / 3000, page height /
// 2000), which is below 1.
TEST_F(ImageViewerTest, ZoomLimitsFitThePageAndDoubleTapZooms) {
    // Small: enlarged to fit but never past 3x. Large: fitted below 1, up to 3.
    ImageViewController& v =
        open({makeImage("small.png", {100, 50}), makeImage("large.png", {3000, 2000})}, 0);
    ImageScrollView* page = shownPage(v);
    ASSERT_TRUE(page->hasImage());
    EXPECT_DOUBLE_EQ(page->minimumZoomScale(), 3.0);
    EXPECT_DOUBLE_EQ(page->maximumZoomScale(), 3.0);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 3.0);
    page->setZoomScale(5);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 3.0);

    v.loadNextImage();
    v.finishDecoding();
    page = shownPage(v);
    ASSERT_TRUE(page->hasImage());
    EXPECT_EQ(page->imageSize(), QSize(3000, 2000));
    const double fit = qMin(page->width() / 3000.0, page->height() / 2000.0);
    EXPECT_DOUBLE_EQ(page->minimumZoomScale(), fit);
    EXPECT_DOUBLE_EQ(page->maximumZoomScale(), 3.0);
    EXPECT_DOUBLE_EQ(page->zoomScale(), fit);
    // The decode is screen-sized, not the full picture.
    EXPECT_LE(page->image().width(), 1024);
    // A zoom below the fitted scale is held at the fitted scale.
    page->setZoomScale(0.01);
    EXPECT_DOUBLE_EQ(page->zoomScale(), fit);

    // Bars shown: the page lies between them and the picture is centred in it, all of it in view.
    const QRect frame = page->imageFrame();
    EXPECT_NEAR(frame.center().y(), page->height() / 2, 1);
    // With the bars shown, the page starts 44 pixels down, below the top bar, and is 88 shorter
    // than the view, one 44-pixel bar at each end.
    EXPECT_EQ(page->mapTo(v.view(), QPoint(0, 0)).y(), 44);
    EXPECT_EQ(page->height(), v.view()->height() - 88);
    EXPECT_GE(frame.top(), 0);
    EXPECT_LE(frame.bottom(), page->height());

    // A double tap at the centre goes to the 3x limit with the content offset inside [0,
    // maximumContentOffset]; a second double tap returns to the fit.
    page->zoomAtPoint(page->rect().center());
    EXPECT_DOUBLE_EQ(page->zoomScale(), 3.0);
    const QPointF max = page->maximumContentOffset();
    EXPECT_GE(page->contentOffset().x(), 0);
    EXPECT_LE(page->contentOffset().x(), max.x());
    page->zoomAtPoint(page->rect().center());
    EXPECT_DOUBLE_EQ(page->zoomScale(), fit);
}

namespace {
// Mouse input as the window delivers it to the widget under the pointer (ignored events go
// on to its parents): a click, and a double-click (press, release, double-click, release).
void mouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::KeyboardModifiers keys = {}) {
    // A release carries no held buttons and every other event carries the left button, as the
    // window reports them; the global position comes from the widget's own mapping.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, keys);
    // sendEvent delivers synchronously, so the widget has handled the event before the helper
    // returns.
    QApplication::sendEvent(widget, &event);
}
void click(QWidget* widget, const QPoint& at) {
    mouse(widget, QEvent::MouseButtonPress, at);
    mouse(widget, QEvent::MouseButtonRelease, at);
}
// Press, release, double-click, release: the same four events a real double-click produces.
void doubleClick(QWidget* widget, const QPoint& at) {
    click(widget, at);
    mouse(widget, QEvent::MouseButtonDblClick, at);
    mouse(widget, QEvent::MouseButtonRelease, at);
}
// Each notch is one 120-unit vertical wheel step with Ctrl held, sent one by one.
void ctrlWheel(QWidget* widget, const QPoint& at, int notches) {
    for (int i = 0; i < notches; ++i) {
        QWheelEvent event(at, widget->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }
}
// How many times a row of the picture, as drawn, changes between dark and light.
int stripesAcross(QWidget* page, int y) {
    // Counting uses hysteresis: a dark run ends only above grey 190 and a light run only below 64,
    // so a blurred mid-grey row counts almost nothing. For example, greys 0, 0, 255, 255, 0 start
    // dark and change twice.
    const QImage shot = page->grab().toImage();
    int changes = 0;
    bool dark = qGray(shot.pixel(0, y)) < 128;
    for (int x = 1; x < shot.width(); ++x) {
        const int grey = qGray(shot.pixel(x, y));
        if ((dark && grey > 190) || (!dark && grey < 64)) {
            dark = !dark;
            ++changes;
        }
    }
    return changes;
}
} // namespace

// Two 3000 × 2000 images are opened; fit is read from the page's lower limit.
TEST_F(ImageViewerTest, DoubleClickZoomsAndStaysAndASingleClickStillWaitsItsTurn) {
    ImageViewController& v = open(makeImages(2, {3000, 2000}), 0);
    ImageScrollView* page = shownPage(v);
    const QPoint centre = page->rect().center();
    const double fit = page->minimumZoomScale();

    doubleClick(page, centre);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 3.0);
    // Neither click of it is taken for a tap: no full screen, the zoom stays.
    TestClock::advance(1);
    EXPECT_FALSE(v.isNav);
    EXPECT_EQ(shownPage(v), page);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 3.0);

    // Zoomed, a double-click goes back to the fitted picture.
    doubleClick(page, centre);
    TestClock::advance(1);
    EXPECT_DOUBLE_EQ(page->zoomScale(), fit);
    EXPECT_FALSE(v.isNav);

    // A single click waits for a second one before it switches to full screen.
    click(page, centre);
    // Just short of kSingleTapDelay nothing has happened; 0.05 later, full screen is on.
    TestClock::advance(ImageViewController::kSingleTapDelay - 0.05);
    EXPECT_FALSE(v.isNav);
    TestClock::advance(0.05);
    EXPECT_TRUE(v.isNav);
    // A second single click, after its delay, turns full screen off again.
    click(page, centre);
    TestClock::advance(ImageViewController::kSingleTapDelay);
    EXPECT_FALSE(v.isNav);

    // Ctrl+wheel stands in for a pinch, and its zoom stays too.
    page = shownPage(v);
    // Three Ctrl+wheel notches must zoom past 1.3 × fit, and that zoom must survive another second
    // of clock time.
    ctrlWheel(page, centre, 3);
    const double zoomed = page->zoomScale();
    EXPECT_GT(zoomed, fit * 1.3);
    TestClock::advance(1);
    EXPECT_DOUBLE_EQ(page->zoomScale(), zoomed);
    // The wheel zoom leaves a tooltip on the page.
    EXPECT_FALSE(page->toolTip().isEmpty());
}

TEST_F(ImageViewerTest, AZoomedPictureIsReadAgainSharpForThePartInView) {
    // Fine stripes, two pixels each: the screen-sized decode blurs them to grey.
    QImage stripes(3000, 2000, QImage::Format_RGB32);
    // Pixel columns alternate in pairs through (x / 2) % 2: columns 0–1 are black, 2–3 white,
    // giving a period of 4 pixels.
    for (int x = 0; x < stripes.width(); ++x) {
        const QRgb colour = (x / 2) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, colour);
    }
    // Written as JPEG at quality 95 so the detail pass reads from a compressed file.
    const QString path = folder + "/stripes.jpg";
    ASSERT_TRUE(stripes.save(path, "JPEG", 95));
    ImageViewController& v = open({path}, 0);
    ImageScrollView* page = shownPage(v);
    // Stripes are counted along the middle row of the page.
    const int row = page->height() / 2;

    doubleClick(page, page->rect().center());
    ASSERT_DOUBLE_EQ(page->zoomScale(), 3.0);
    // Right after the zoom there is no detail image yet; the upscaled screen-sized decode shows
    // fewer than 10 changes across the row.
    EXPECT_TRUE(page->detailImage().isNull());
    EXPECT_LT(stripesAcross(page, row), 10);

    // After kDetailDelay and finished decoding, a detail image exists, no more than 8 pixels
    // larger than the page each way, and its region lies inside the picture's 3000 × 2000
    // rectangle.
    TestClock::advance(ImageScrollView::kDetailDelay);
    v.finishDecoding();
    ASSERT_FALSE(page->detailImage().isNull());
    // Only the part in view (to the picture's pixel), at the screen's size: memory stays bounded.
    EXPECT_LE(page->detailImage().width(), page->width() + 8);
    EXPECT_LE(page->detailImage().height(), page->height() + 8);
    EXPECT_TRUE(QRectF(0, 0, 3000, 2000).contains(page->detailRegion()));
    // Each stripe is six screen pixels wide now, and drawn so.
    EXPECT_GT(stripesAcross(page, row), page->width() / 8);

    // Back to the fitted picture: the sharp part goes.
    doubleClick(page, page->rect().center());
    // The double-click back to the fit drops the detail image.
    EXPECT_TRUE(page->detailImage().isNull());
}

// Three entries cannot be read: text named .jpg, a FIFO that has no writer, and a path that does
// not exist. Each must give an empty page at zoom 1 with the unreadable notice and must not hang.
// The fourth, a real image, must still decode.
TEST_F(ImageViewerTest, UnreadableFilesGiveAnEmptyPageAndNeverBlock) {
    const QString broken = makeFile(folder + "/broken.jpg", QByteArray("not a picture"));
    // The pasteboard is primed with "old" so the test can see whether Save to Clipboard replaced
    // it.
    ui::Pasteboard::generalPasteboard().setDataForPasteboardType("old", "public.jpeg");
    const QString fifo = folder + "/pipe.jpg";
    // The FIFO is made readable and writable by the owner only; the test stops if it cannot be
    // made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString missing = folder + "/gone.png";
    ImageViewController& v = open({broken, fifo, missing, makeImage("fine.png")}, 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        v.finishDecoding();
        ImageScrollView* page = shownPage(v);
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->hasImage());
        EXPECT_DOUBLE_EQ(page->zoomScale(), 1.0);
        EXPECT_DOUBLE_EQ(page->minimumZoomScale(), 1.0);
        EXPECT_EQ(page->notice(), ImageScrollView::kUnreadableNotice);
        // The actions read nothing from them either.
        v.importBtnClicked(v.btnAction);
        UiDriver::tapSheetButton("Save to Clipboard");
        // The text file's raw bytes are copied as they are; for the FIFO and the missing file the
        // pasteboard ends up with empty data.
        EXPECT_EQ(ui::Pasteboard::generalPasteboard().dataForPasteboardType("public.jpeg"),
                  i == 0 ? QByteArray("not a picture") : QByteArray());
        v.loadNextImage();
    }
    v.finishDecoding();
    EXPECT_TRUE(shownPage(v)->hasImage());
}

// A tap must switch to full screen and back, moving the bars and pager and rebuilding the page at
// its fitted zoom.
TEST_F(ImageViewerTest, ATapTogglesFullScreenAndRebuildsThePage) {
    ImageViewController& v = open(makeImages(2, {3000, 2000}), 0);
    ImageScrollView* before = shownPage(v);
    // A zoom of 2 is set so the rebuild's reset to the lower limit can be seen.
    before->setZoomScale(2.0);
    const QSize size = v.view()->size();

    tap(v);
    EXPECT_TRUE(v.isNav);
    EXPECT_TRUE(delegate->isFullScreen);
    // In full screen the top bar moves to y = −44, the bottom view to 44 below the view's bottom
    // edge, and the pager fills the whole view.
    EXPECT_EQ(v.navBar->geometry(), QRect(0, -44, size.width(), 44));
    EXPECT_EQ(v.bottomView->geometry(), QRect(0, size.height() + 44, size.width(), 44));
    EXPECT_EQ(v.pagingScrollView->geometry(), QRect(0, 0, size.width(), size.height()));
    // The rebuilt page decodes again and starts at its lower limit, centred in the full-height
    // pager.
    v.finishDecoding();
    ImageScrollView* page = shownPage(v);
    EXPECT_DOUBLE_EQ(page->zoomScale(), page->minimumZoomScale());
    // Full screen: centred in the pager itself.
    EXPECT_NEAR(page->imageFrame().center().y(), page->height() / 2, 1);

    tap(v);
    EXPECT_FALSE(v.isNav);
    EXPECT_FALSE(delegate->isFullScreen);
    // Bars back: top bar at y 0, bottom view at height − 44, and the pager between them, 88
    // shorter than the view.
    EXPECT_EQ(v.navBar->geometry(), QRect(0, 0, size.width(), 44));
    EXPECT_EQ(v.bottomView->geometry(), QRect(0, size.height() - 44, size.width(), 44));
    EXPECT_EQ(v.pagingScrollView->geometry(), QRect(0, 44, size.width(), size.height() - 88));
    EXPECT_TRUE(v.bottomView->isVisible());
}

TEST_F(ImageViewerTest, RotationKeepsThePageAndTheZoomedPoint) {
    // The viewer turns whatever the rotation lock says.
    SettingsStore::standard().setBool("ORIENTATION", true);
    // With the ORIENTATION setting on, the viewer opens at tag 1 of three large images.
    ImageViewController& v = open(makeImages(3, {3000, 2000}), 1);
    ImageScrollView* page = shownPage(v);
    // Zoom 1 and offset (900, 600) are set, and the point at the centre of the view is recorded
    // before rotating.
    page->setZoomScale(1.0);
    page->setContentOffset(QPointF(900, 600));
    const QPointF centre = page->pointToCenterAfterRotation();

    // After rotation the tag stays 1, the pager sits at one new width, the page is 4 narrower than
    // the pager, the zoom is kept, and the recorded centre is restored within one pixel.
    ASSERT_TRUE(delegate->window->rotateTo(fnd::Orientation::LandscapeLeft));
    EXPECT_EQ(v.imgTag, 1);
    EXPECT_EQ(v.pagingScrollView->contentOffset().x(), v.pagingScrollView->width());
    page = shownPage(v);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width(), v.pagingScrollView->width() - 4);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1.0);
    EXPECT_NEAR(page->pointToCenterAfterRotation().x(), centre.x(), 1.0);
    EXPECT_NEAR(page->pointToCenterAfterRotation().y(), centre.y(), 1.0);

    // At the fitted zoom the new fitted zoom applies.
    page->setZoomScale(0.01);
    // A page held at its fitted zoom takes the new fitted zoom, min(width / 3000, height / 2000),
    // after turning.
    ASSERT_TRUE(delegate->window->rotateTo(fnd::Orientation::Portrait));
    page = shownPage(v);
    EXPECT_DOUBLE_EQ(page->zoomScale(), page->minimumZoomScale());
    EXPECT_DOUBLE_EQ(page->minimumZoomScale(), qMin(page->width() / 3000.0, page->height() / 2000.0));
}

TEST_F(ImageViewerTest, DeleteAsksFirstAndRemovesOnlyTheFileShown) {
    const QStringList paths = makeImages(4);
    ImageViewController& v = open(paths, 1);

    // Cancel keeps everything.
    v.deleteImageClicked(v.btnDelete());
    // The sheet offers Delete Photo and Cancel, in that order; Cancel leaves all four paths in the
    // list.
    ASSERT_NE(UiDriver::actionSheet(), nullptr);
    EXPECT_EQ(UiDriver::actionSheet()->buttonTitles(), QStringList({"Delete Photo", "Cancel"}));
    UiDriver::tapSheetButton("Cancel");
    EXPECT_EQ(v.arrImgCount.size(), 4);

    // A middle image: the next one takes its place.
    v.deleteImageClicked(v.btnDelete());
    // Deleting entry 1 of 4 removes the file and the list entry; the tag stays 1 and now shows
    // img2.png, and the pager's content shrinks to three view widths.
    UiDriver::tapSheetButton("Delete Photo");
    EXPECT_FALSE(QFile::exists(paths[1]));
    EXPECT_EQ(v.arrImgCount, QStringList({paths[0], paths[2], paths[3]}));
    EXPECT_EQ(v.imgTag, 1);
    EXPECT_EQ(v.lblTitle->text(), "img2.png");
    EXPECT_EQ(v.animation,
              (ui::LayerTransition{"rippleEffect", "fromBottom", 1.5, "linear", "kCATransitionReveal"}));
    EXPECT_EQ(v.pagingScrollView->contentSize().width(), 3 * v.view()->width());

    // The last: the new last shows.
    v.loadNextImage();
    // Deleting the last entry, tag 2, leaves two images, with the tag at 1 on the new last one and
    // the next button off; only img0.png and img2.png remain in the folder.
    v.deleteImageClicked(v.btnDelete());
    UiDriver::tapSheetButton("Delete Photo");
    EXPECT_EQ(v.imgTag, 1);
    EXPECT_EQ(v.lblTitle->text(), "img2.png");
    EXPECT_FALSE(v.btnNextImage->isEnabled());
    EXPECT_EQ(tree(folder), QStringList({"img0.png", "img2.png"}));

    // A file that cannot be removed stays in the list, and the user is told.
    const QString locked = makeFolder(folder + "/locked.png");
    // A folder named locked.png is added to the list and filled with a file, so the delete cannot
    // remove it: the list keeps three entries and an "Error." alert is shown.
    v.arrImgCount << locked;
    v.loadNextImage();
    ASSERT_EQ(v.currentImagePath(), locked);
    makeFile(locked + "/inside", 1);
    v.deleteImageClicked(v.btnDelete());
    UiDriver::tapSheetButton("Delete Photo");
    EXPECT_EQ(v.arrImgCount.size(), 3);
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), "Error.");
    UiDriver::tapAlert(0);

    // The only image closes the viewer.
    v.arrImgCount = {paths[0]};
    // With a single entry left, deleting it removes the file and closes the viewer.
    v.imgTag = 0;
    v.deleteImageClicked(v.btnDelete());
    UiDriver::tapSheetButton("Delete Photo");
    EXPECT_EQ(viewerOnTop(), nullptr);
    EXPECT_FALSE(QFile::exists(paths[0]));
}

TEST_F(ImageViewerTest, ActionsMailCopySaveAndPrintTheShownFile) {
    // The composer lives on this test's stack; TearDown removes it from the shared slot.
    RecordingComposer composer;
    mail::MailComposer::setShared(&composer);
    const QString png = makeImage("beach.png", {40, 30});
    ImageViewController& v = open({png}, 0);
    // The file's bytes are read once so the mail attachment and the clipboard copy can be compared
    // with them.
    const QByteArray bytes = readFile(png);

    v.importBtnClicked(v.btnAction);
    ASSERT_NE(UiDriver::actionSheet(), nullptr);
    EXPECT_EQ(UiDriver::actionSheet()->title(), "Actions");
    EXPECT_EQ(UiDriver::actionSheet()->buttonTitles(),
              QStringList({"Email Photo", "Save to Clipboard", "Save to Photo Album", "Print", "Cancel"}));
    // The mail carries the shown file as its only attachment, with its own name and unchanged
    // bytes, and an empty body.
    UiDriver::tapSheetButton("Email Photo");
    ASSERT_EQ(composer.sent.size(), 1);
    EXPECT_EQ(composer.sent[0].subject, "Photo From Strongbin");
    EXPECT_EQ(composer.sent[0].body, "");
    ASSERT_EQ(composer.sent[0].attachments.size(), 1);
    EXPECT_EQ(composer.sent[0].attachments[0].mimeType, "application/png");
    EXPECT_EQ(composer.sent[0].attachments[0].fileName, "beach.png");
    EXPECT_EQ(composer.sent[0].attachments[0].data, bytes);
    // No mail account: nothing happens.
    composer.canSend = false;
    // With canSend false, Email Photo sends nothing and the count stays 1.
    v.importBtnClicked(v.btnAction);
    UiDriver::tapSheetButton("Email Photo");
    EXPECT_EQ(composer.sent.size(), 1);

    // PNG bytes, labelled JPEG all the same.
    v.importBtnClicked(v.btnAction);
    // The pasteboard ends up holding exactly one type, public.jpeg, with the PNG file's bytes.
    UiDriver::tapSheetButton("Save to Clipboard");
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().pasteboardTypes(), QStringList({"public.jpeg"}));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().dataForPasteboardType("public.jpeg"), bytes);

    v.importBtnClicked(v.btnAction);
    UiDriver::tapSheetButton("Save to Photo Album");
    // finishActions completes the deferred album write; the copy keeps the picture's 40 × 30 size.
    v.finishActions();
    const QString album = photos::PhotoAlbum::folder();
    EXPECT_EQ(tree(album), QStringList({"beach.png"}));
    EXPECT_EQ(QImage(album + "/beach.png").size(), QSize(40, 30));
    // A second save never replaces the first.
    v.importBtnClicked(v.btnAction);
    // A second save of the same file is added as "beach 1.png" beside the first.
    UiDriver::tapSheetButton("Save to Photo Album");
    v.finishActions();
    EXPECT_EQ(tree(album), QStringList({"beach 1.png", "beach.png"}));

    QString job;
    QSize printed;
    // The print backend records the job name and the size of the printed item, then completes with
    // a failure and a reason, which appears after the prefix in an "Error." alert with one OK
    // button.
    print::PrintController::setBackend(
        [&](const print::PrintController& c, print::PrintController::Completion done) {
            job = c.printInfo.jobName;
            printed = c.printingItem.size();
            done(false, "Printer on fire");
        });
    v.importBtnClicked(v.btnAction);
    UiDriver::tapSheetButton("Print");
    v.finishActions();
    EXPECT_EQ(job, "New Ticket");
    EXPECT_EQ(printed, QSize(40, 30));
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), "Error.");
    EXPECT_EQ(UiDriver::alert()->message(), "An error occured while printing: Printer on fire");
    EXPECT_EQ(UiDriver::alert()->buttonTitles(), QStringList({"OK"}));
    UiDriver::tapAlert(0);
    // A cancelled print says nothing.
    print::PrintController::setBackend(
        [](const print::PrintController&, print::PrintController::Completion done) { done(false, {}); });
    // A completion with no error text, a cancel, shows no alert.
    v.importBtnClicked(v.btnAction);
    UiDriver::tapSheetButton("Print");
    v.finishActions();
    EXPECT_EQ(UiDriver::alert(), nullptr);
    // A picture that can no longer be read goes to no printer, and the alert says why.
    bool sent = false;
    // The shown file is overwritten with text, so printing must stop before the backend is reached
    // and the alert must carry a reason longer than three characters after the prefix.
    print::PrintController::setBackend(
        [&](const print::PrintController&, print::PrintController::Completion) { sent = true; });
    makeFile(v.arrImgCount.at(v.imgTag), QByteArray("not a picture"));
    v.importBtnClicked(v.btnAction);
    UiDriver::tapSheetButton("Print");
    v.finishActions();
    EXPECT_FALSE(sent);
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), "Error.");
    const QString prefix = "An error occured while printing: ";
    EXPECT_TRUE(UiDriver::alert()->message().startsWith(prefix))
        << UiDriver::alert()->message().toStdString();
    EXPECT_GT(UiDriver::alert()->message().size(), prefix.size() + 3) << "with the reason";
    UiDriver::tapAlert(0);
}

// For each device size the app is quit and launched again, the album is rebuilt, and the viewer is
// shot in portrait, in landscape, in full screen, zoomed with its detail image, and with the
// slideshow settings shown.
TEST_F(ImageViewerTest, Screenshots) {
    const QString dir = QDir::currentPath() + "/screenshots";
    for (const auto& [family, height, name] : {std::tuple{fnd::DeviceFamily::iPad, 1024, "ipad"},
                                               std::tuple{fnd::DeviceFamily::iPhone, 480, "iphone"},
                                               std::tuple{fnd::DeviceFamily::iPhone, 568, "iphone-568h"}}) {
        quit();
        useDevice(family, height);
        launch();
        QDir(folder).removeRecursively();
        folder = makeFolder(Paths::documents() + "/Album");
        // A 1600 × 1200 gradient: red runs from 40 to 190 across, green from 90 to 210 down, and
        // blue stays at 160. At x = 800 red is 40 + 800 × 150 / 1600 = 115.
        QImage photo(1600, 1200, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(40 + x * 150 / 1600, 90 + y * 120 / 1200, 160));
        {
            // Fine lines and small print, to tell a sharp zoom from a smeared one.
            QPainter painter(&photo);
            // White one-pixel vertical lines every 25 pixels.
            painter.setPen(QPen(Qt::white, 1));
            for (int i = 0; i < 1600; i += 25)
                painter.drawLine(i, 0, i, 1199);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
            painter.drawText(QRect(700, 560, 200, 80), Qt::AlignCenter,
                             QStringLiteral("Harbour at dusk\n1600 x 1200"));
        }
        photo.save(folder + "/Harbour at dusk.jpg");
        makeImage("second.png");
        ImageViewController& v = open({folder + "/Harbour at dusk.jpg", folder + "/second.png"}, 0);
        // Each orientation is decoded again before its screenshot, since turning rebuilds the
        // pages.
        for (fnd::Orientation o : {fnd::Orientation::Portrait, fnd::Orientation::LandscapeLeft}) {
            delegate->window->rotateTo(o);
            v.finishDecoding();
            const QString suffix = o == fnd::Orientation::Portrait ? "portrait" : "landscape";
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window, QStringLiteral("%1/imageviewer-%2-%3.png").arg(dir, name, suffix)));
        }
        // The first tap gives the full-screen shot; the second brings the bars back before
        // zooming.
        tap(v);
        EXPECT_TRUE(UiDriver::screenshot(*delegate->window,
                                         QStringLiteral("%1/imageviewer-%2-fullscreen.png").arg(dir, name)));
        tap(v);
        delegate->window->rotateTo(fnd::Orientation::Portrait);
        v.finishDecoding();
        ImageScrollView* page = shownPage(v);
        // The double-click zoom and kDetailDelay produce the sharp detail image for the zoomed
        // shot.
        doubleClick(page, page->rect().center());
        TestClock::advance(ImageScrollView::kDetailDelay);
        v.finishDecoding();
        EXPECT_FALSE(page->detailImage().isNull());
        EXPECT_TRUE(UiDriver::screenshot(*delegate->window,
                                         QStringLiteral("%1/imageviewer-%2-zoomed.png").arg(dir, name)));
        // The zoom is undone, and the clock advanced, before the slideshow settings are presented.
        doubleClick(page, page->rect().center());
        TestClock::advance(1);
        v.presentSlideSettingViewControoler();
        TestClock::advance(1);
        EXPECT_TRUE(UiDriver::screenshot(*delegate->window,
                                         QStringLiteral("%1/slideshow-settings-%2.png").arg(dir, name)));
    }
}
