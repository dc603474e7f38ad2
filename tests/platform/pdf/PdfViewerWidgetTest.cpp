/*
 * Tests the PDF viewer widget, covering page turns, the turn animation, the render cache and page
 * grid, saved state, outline, search, zoom, closing, broken files, screenshots and layout at
 * several sizes. A 1000-page numbered PDF is written once into a temporary folder for the whole
 * suite. open() builds a fresh PdfViewDocument and a 768×1024 viewer for each case. Turns are made
 * instant in SetUp, and tests that need the slide switch that off themselves.
 */
#include "pdf/PdfViewerWidget.h"
#include "pdf/PageRenderCache.h"
#include "pdf/PageTurnAnimator.h"
#include "pdf/PdfBookmarksPanel.h"
#include "pdf/PdfDocumentState.h"
#include "pdf/PdfOutlinePanel.h"
#include "pdf/PdfPageView.h"
#include "pdf/PdfSearchPanel.h"
#include "pdf/PdfThumbnailsPanel.h"
#include "pdf/PdfViewDocument.h"
#include "support/PagewickTest.h"
#include "support/PdfFixtures.h"
#include "ui/Label.h"

#include "foundation/Paths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <QPdfBookmarkModel>
#include <QPdfSearchModel>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

using namespace pdf;

namespace {

class PdfViewerWidgetTest : public PagewickTest {
  protected:
    // Runs once for the suite; every test opens the same file, which is deleted with the temporary
    // folder in TearDownTestSuite.
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(PdfFixtures::writeNumberedPdf(thousand(), 1000));
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    static QString thousand() { return s_dir->path() + "/Thousand.pdf"; }

    void SetUp() override {
        PagewickTest::SetUp();
        PageTurnAnimator::setInstant(true);
    }
    void TearDown() override {
        // The viewer is destroyed before the document because it was built from a raw pointer to
        // it.
        m_viewer.reset();
        m_doc.reset();
        PageTurnAnimator::setInstant(false);
        PagewickTest::TearDown();
    }

    PdfViewerWidget& open(const QString& path) {
        // The old viewer is released before m_doc is replaced, for the same reason as in TearDown.
        m_viewer.reset();
        m_doc = std::make_unique<PdfViewDocument>(path);
        m_viewer = std::make_unique<PdfViewerWidget>(m_doc.get());
        m_viewer->resize(768, 1024);
        m_viewer->show();
        return *m_viewer;
    }
    void reopen() {
        // The path is copied out first because open() replaces m_doc; reopening shows what state
        // survives a fresh viewer.
        const QString path = m_doc->path();
        m_viewer.reset();
        open(path);
    }

    std::unique_ptr<PdfViewDocument> m_doc;
    std::unique_ptr<PdfViewerWidget> m_viewer;
    static std::unique_ptr<QTemporaryDir> s_dir;
};
std::unique_ptr<QTemporaryDir> PdfViewerWidgetTest::s_dir;

// Page indices are zero-based while pageText is one-based, with a thousands separator. Previous is
// disabled on the first page and Next on the last, and triggering them there changes nothing.
TEST_F(PdfViewerWidgetTest, PagesTurnByActionsKeysAndWheelAndStopAtTheEnds) {
    auto& v = open(thousand());
    EXPECT_EQ(v.currentPage(), 0);
    EXPECT_EQ(v.pageText(), "1 of 1,000");
    EXPECT_FALSE(v.previousAction()->isEnabled());
    v.previousAction()->trigger();
    EXPECT_EQ(v.currentPage(), 0);

    v.nextAction()->trigger();
    EXPECT_EQ(v.currentPage(), 1);
    QTest::keyClick(v.pageView(), Qt::Key_Right);
    QTest::keyClick(v.pageView(), Qt::Key_PageDown);
    QTest::keyClick(v.pageView(), Qt::Key_Space);
    // Right, PageDown and Space each turn one page forward, taking page 1 to 4.
    EXPECT_EQ(v.currentPage(), 4);
    QTest::keyClick(v.pageView(), Qt::Key_Left);
    EXPECT_EQ(v.currentPage(), 3);

    QWheelEvent down(QPointF(100, 100), QPointF(100, 100), {}, QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.pageView(), &down);
    // A wheel delta of -240 is two notches of 120 and turns two pages, from 3 to 5.
    EXPECT_EQ(v.currentPage(), 5);

    // A horizontal drag turns pages like a swipe.
    QTest::mousePress(v.pageView(), Qt::LeftButton, {}, QPoint(500, 400));
    QMouseEvent drag(QEvent::MouseMove, QPointF(300, 410), v.pageView()->mapToGlobal(QPointF(300, 410)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v.pageView(), &drag);
    QTest::mouseRelease(v.pageView(), Qt::LeftButton, {}, QPoint(300, 410));
    // A 200-pixel drag to the left turns one page forward.
    EXPECT_EQ(v.currentPage(), 6);

    QTest::keyClick(v.pageView(), Qt::Key_End);
    EXPECT_EQ(v.currentPage(), 999);
    EXPECT_EQ(v.pageText(), "1,000 of 1,000");
    EXPECT_FALSE(v.nextAction()->isEnabled());
    v.nextAction()->trigger();
    EXPECT_EQ(v.currentPage(), 999);
    QTest::keyClick(v.pageView(), Qt::Key_Home);
    EXPECT_EQ(v.currentPage(), 0);
}

// With animation on, currentPage changes at once while the picture slides. Further turns during
// the slide settle on the last one. The standalone animator shows why: start() completes a running
// animation, calling its finish callback, before the new one begins.
TEST_F(PdfViewerWidgetTest, ASecondTurnDuringTheSlideFinishesTheFirst) {
    PageTurnAnimator::setInstant(false);
    auto& v = open(thousand());
    PdfPageView* view = v.pageView();
    v.grab();
    v.nextPage();
    EXPECT_TRUE(view->isTurning());
    EXPECT_EQ(v.currentPage(), 1); // the page number moves at once, the picture slides
    EXPECT_FALSE(v.grab().isNull());
    v.nextPage();
    v.nextPage();
    EXPECT_EQ(v.currentPage(), 3);
    EXPECT_FALSE(v.grab().isNull());

    PageTurnAnimator animator;
    int steps = 0;
    int finished = 0;
    animator.start(
        10000, [&](double) { ++steps; }, [&] { ++finished; });
    EXPECT_TRUE(animator.isRunning());
    animator.start(10000, {}, [&] { finished += 10; }); // the first one completes first
    EXPECT_EQ(finished, 1);
    // Completing early still calls the step callback at least once before finish.
    EXPECT_GE(steps, 1);
    animator.finishNow();
    EXPECT_EQ(finished, 11);
    EXPECT_FALSE(animator.isRunning());
}

// Expects the cache to hold only pages within radius of the current one. Prefetch renders one page
// per pending run, so ten runs are enough to settle.
TEST_F(PdfViewerWidgetTest, OnlyPagesAroundTheCurrentOneAreRenderedAndKept) {
    auto& v = open(thousand());
    PageRenderCache& cache = v.pageView()->cache();
    const int radius = cache.radius();
    v.grab();
    for (int i = 0; i < 10; ++i)
        TestClock::runPending(); // prefetch runs one page per turn
    // At page 0 there are no pages to the left, so only 0, 1 and 2 are cached.
    EXPECT_EQ(cache.cachedPages(), (QList<int>{0, 1, 2}));

    v.goToPage(500);
    v.grab();
    for (int i = 0; i < 10; ++i)
        TestClock::runPending();
    const QList<int> kept = cache.cachedPages();
    EXPECT_EQ(kept.size(), 2 * radius + 1);
    for (const int page : kept)
        EXPECT_LE(std::abs(page - 500), radius);

    // Turning forward finds the next page ready: it costs only the new far neighbour.
    const int before = cache.renderCount();
    v.nextPage();
    v.grab();
    for (int i = 0; i < 10; ++i)
        TestClock::runPending();
    EXPECT_EQ(cache.renderCount() - before, 1);
    // Fewer than 20 renders in all after three positions shows that far pages were never rendered.
    EXPECT_LT(cache.renderCount(), 20);

    // The page grid draws only what is on screen, centred on the current page.
    v.thumbnailsAction()->trigger();
    PdfThumbnailsPanel* grid = v.thumbnailsPanel();
    v.grab();
    EXPECT_EQ(grid->model()->rowCount(), 1000);
    // Row 501 because nextPage moved from 500; only the visible cells of the grid are rendered,
    // between 1 and 39.
    EXPECT_EQ(grid->view()->currentIndex().row(), 501);
    EXPECT_GT(grid->model()->renderCount(), 0);
    EXPECT_LT(grid->model()->renderCount(), 40);
    emit grid->view()->clicked(grid->model()->index(640));
    EXPECT_EQ(v.currentPage(), 640);
}

// toggleBookmark and the bookmark action both toggle the current page, and the action is checked
// only on a bookmarked page. The last page is saved about a second after turning stops, so it is
// checked only after TestClock advances.
TEST_F(PdfViewerWidgetTest, LastPageAndBookmarksAreRememberedPerDocument) {
    const QString path = documents() + "/Manual.pdf";
    ASSERT_TRUE(PdfFixtures::writeNumberedPdf(path, 12));
    auto& v = open(path);
    v.goToPage(2);
    v.toggleBookmark();
    v.goToPage(9);
    v.bookmarkAction()->trigger();
    EXPECT_TRUE(v.bookmarkAction()->isChecked());
    EXPECT_EQ(v.bookmarks(), (QList<int>{2, 9}));
    v.goToPage(7);
    EXPECT_FALSE(v.bookmarkAction()->isChecked());
    TestClock::advance(1.0); // the page is written once reading pauses
    EXPECT_EQ(PdfDocumentState::load(path).lastPage, 7);

    const QString statePath = fnd::Paths::applicationSupport() + "/Manual.plist";
    EXPECT_EQ(PdfDocumentState::statePath(path), statePath);
    EXPECT_TRUE(QFile::exists(statePath));

    reopen();
    EXPECT_EQ(m_viewer->currentPage(), 7);
    EXPECT_EQ(m_viewer->bookmarks(), (QList<int>{2, 9}));
    m_viewer->showPanel(PdfViewerWidget::Panel::Bookmarks);
    QListWidget* list = m_viewer->bookmarksPanel()->list();
    ASSERT_EQ(list->count(), 2);
    // The list labels are one-based, so index 9 shows as "Page 10".
    EXPECT_EQ(list->item(1)->text(), "Page 10");
    emit list->itemClicked(list->item(0));
    EXPECT_EQ(m_viewer->currentPage(), 2);

    // The application removes the state file when the document goes away.
    m_viewer.reset();
    ASSERT_TRUE(QFile::remove(statePath));
    open(path);
    // With the state file gone, the document opens at page 0 with no bookmarks.
    EXPECT_EQ(m_viewer->currentPage(), 0);
    EXPECT_TRUE(m_viewer->bookmarks().isEmpty());
}

// The outline fixture has two top-level entries, the second with one child. Clicking the child
// turns to page 2, and followPage selects the outline entry for page 1.
TEST_F(PdfViewerWidgetTest, OutlineListsTheContentsAndGoesToTheChosenPage) {
    const QString path = home() + "/Outlined.pdf";
    ASSERT_TRUE(PdfFixtures::writeOutlinedPdf(path));
    auto& v = open(path);
    ASSERT_FALSE(m_doc->isLocked());
    v.outlineAction()->trigger();
    EXPECT_EQ(v.panel(), PdfViewerWidget::Panel::Outline);
    QPdfBookmarkModel* model = v.outlinePanel()->model();
    ASSERT_EQ(model->rowCount(), 2);
    const QModelIndex chapter = model->index(1, 0);
    EXPECT_EQ(model->index(0, 0).data().toString(), "Introduction");
    EXPECT_EQ(chapter.data().toString(), "Chapter One");
    ASSERT_EQ(model->rowCount(chapter), 1);
    const QModelIndex section = model->index(0, 0, chapter);
    EXPECT_EQ(section.data().toString(), "Section 1.1");

    emit v.outlinePanel()->tree()->clicked(section);
    EXPECT_EQ(v.currentPage(), 2);
    v.goToPage(1);
    v.outlinePanel()->followPage(1);
    EXPECT_EQ(v.outlinePanel()->tree()->currentIndex(), chapter);

    // A document without contents says so instead of an empty tree.
    const QString plain = home() + "/Plain.pdf";
    ASSERT_TRUE(PdfFixtures::writeTextPdf(plain, {"x"}));
    open(plain).showPanel(PdfViewerWidget::Panel::Outline);
    // A document without an outline reports isEmpty instead of showing an empty tree.
    EXPECT_TRUE(m_viewer->outlinePanel()->isEmpty());
}

// Search runs asynchronously, so the test waits up to 5 seconds for all 3 hits. Page 1 holds one
// and page 3 two, and the first hit turns the viewer to page 1.
TEST_F(PdfViewerWidgetTest, SearchFindsHitsAndStepsThroughThemBothWays) {
    const QString path = home() + "/Fruit.pdf";
    ASSERT_TRUE(
        PdfFixtures::writeTextPdf(path, {"pear and plum", "one mango here", "nothing", "mango and mango"}));
    auto& v = open(path);
    v.search("mango");
    PdfSearchPanel* panel = v.searchPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->hitCount() == 3; }, 5000)) << panel->hitCount();
    EXPECT_EQ(panel->currentHit(), 0);
    EXPECT_EQ(v.currentPage(), 1);
    EXPECT_EQ(panel->countText(), "1 of 3 matches");
    EXPECT_FALSE(panel->hitsOnPage(1).isEmpty());
    EXPECT_TRUE(panel->hitsOnPage(2).isEmpty());

    const int expectedPages[] = {3, 3, 1};
    // Stepping forward visits page 3 twice and then wraps from the last hit to the first, on page
    // 1.
    for (const int page : expectedPages) {
        panel->nextHit();
        EXPECT_EQ(v.currentPage(), page);
    }
    panel->previousHit(); // wraps back to the last
    EXPECT_EQ(v.currentPage(), 3);
    EXPECT_EQ(panel->currentHit(), 2);

    v.search("kiwi");
    // The test waits for the model to take the new string, so the zero count is not read from the
    // old search.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->model()->searchString() == "kiwi"; }, 1000));
    EXPECT_EQ(panel->hitCount(), 0);
    EXPECT_EQ(panel->countText(), "No matches");
}

TEST_F(PdfViewerWidgetTest, ZoomFollowsKeysAndDoubleClickWithinBounds) {
    const QString path = home() + "/Z.pdf";
    ASSERT_TRUE(PdfFixtures::writeTextPdf(path, {"a", "b"}));
    auto& v = open(path);
    PdfPageView* view = v.pageView();
    view->grab();
    TestClock::advance(0.5);
    // The baseline is taken after the first render settles, so only renders caused by zooming are
    // counted.
    const int renders = view->cache().renderCount();
    QTest::keyClick(view, Qt::Key_Plus);
    // One Plus press takes the zoom from 1.0 to 1.25; twenty more stop at kMaxZoom, with the page
    // wider than the view.
    EXPECT_NEAR(v.zoom(), 1.25, 1e-6);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(v.zoom(), PdfPageView::kMaxZoom);
    EXPECT_GT(view->pageRect().width(), view->width());
    // Twenty zoom steps, one sharp render once the zoom settles.
    view->grab();
    TestClock::advance(0.5);
    view->grab();
    // Twenty zoom steps lead to a single sharp render once the zoom has settled for half a second.
    EXPECT_EQ(view->cache().renderCount() - renders, 1);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(view, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(v.zoom(), 1.0);

    QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(200, 300));
    // A double click zooms past 2.0, and a second one returns to the fitted 1.0.
    EXPECT_GT(v.zoom(), 2.0);
    QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(200, 300));
    EXPECT_DOUBLE_EQ(v.zoom(), 1.0);

    // Zoomed in, arrows move over the page instead of turning it.
    v.setZoom(3);
    const QRectF before = view->pageRect();
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(v.currentPage(), 0);
    EXPECT_LT(view->pageRect().top(), before.top());

    // A page turn starts the next page fitted.
    v.nextPage();
    EXPECT_EQ(v.currentPage(), 1);
    EXPECT_DOUBLE_EQ(v.zoom(), 1.0);
}

// Done emits done. Escape first closes an open panel and only emits done when no panel is open.
// The title is the file's base name.
TEST_F(PdfViewerWidgetTest, DoneAndEscapeAskToClose) {
    auto& v = open(thousand());
    QSignalSpy done(&v, &PdfViewerWidget::done);
    v.doneAction()->trigger();
    EXPECT_EQ(done.count(), 1);
    v.showPanel(PdfViewerWidget::Panel::Search);
    QTest::keyClick(&v, Qt::Key_Escape); // closes the panel first
    EXPECT_EQ(v.panel(), PdfViewerWidget::Panel::None);
    EXPECT_EQ(done.count(), 1);
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_EQ(done.count(), 2);
    EXPECT_EQ(v.title(), "Thousand");

    // A single click in the middle hides the bars for reading; the next brings them back.
    // A double click zooms instead and leaves the bars alone.
    QTest::mouseClick(v.pageView(), Qt::LeftButton, {}, QPoint(380, 400));
    // A single click acts only after a pause, so a double click can zoom without also toggling the
    // bars.
    TestClock::advance(1.0);
    EXPECT_TRUE(v.barsHidden());
    QTest::mouseDClick(v.pageView(), Qt::LeftButton, {}, QPoint(380, 400));
    TestClock::advance(1.0);
    EXPECT_TRUE(v.barsHidden());
    EXPECT_GT(v.zoom(), 1.0);
    QTest::mouseClick(v.pageView(), Qt::LeftButton, {}, QPoint(380, 400));
    TestClock::advance(1.0);
    EXPECT_FALSE(v.barsHidden());
}

// A file that cannot be read gives a viewer with no pages. Turning, bookmarking, searching and
// opening the outline do nothing harmful, and no state file is written for it.
TEST_F(PdfViewerWidgetTest, ALockedDocumentShowsNoPagesAndNeverCrashes) {
    const QString path = makeFile(home() + "/broken.pdf", QByteArray("%PDF-1.4 broken"));
    auto& v = open(path);
    EXPECT_EQ(v.pageView()->pageCount(), 0);
    v.nextPage();
    v.toggleBookmark();
    v.search("x");
    v.showPanel(PdfViewerWidget::Panel::Outline);
    EXPECT_FALSE(v.grab().isNull());
    EXPECT_FALSE(QFile::exists(PdfDocumentState::statePath(path)));
}

} // namespace

namespace {

// Grabs the viewer as a user sees it; PAGEWICK_SCREENSHOT_DIR keeps the pictures for a look.
TEST_F(PdfViewerWidgetTest, PanelsDrawOverThePage) {
    const QString path = home() + "/User Guide.pdf";
    ASSERT_TRUE(PdfFixtures::writeOutlinedPdf(path));
    auto& v = open(path);
    v.goToPage(1, false);
    v.toggleBookmark();
    const QString dir = qEnvironmentVariable("PAGEWICK_SCREENSHOT_DIR");
    // Each picture must match the viewer's 768×1024 size; it is saved as PNG only when the
    // environment variable names a folder.
    auto shoot = [&](const QString& name) {
        const QImage image = v.grab().toImage();
        EXPECT_EQ(image.size(), QSize(768, 1024));
        if (!dir.isEmpty())
            image.save(dir + "/" + name + ".png");
    };
    v.showPanel(PdfViewerWidget::Panel::Outline);
    shoot("pdf-viewer-outline");
    v.search("page");
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.searchPanel()->hitCount() >= 3; }, 5000));
    shoot("pdf-viewer-search");
    v.showPanel(PdfViewerWidget::Panel::Thumbnails);
    shoot("pdf-viewer-pages");
    v.showPanel(PdfViewerWidget::Panel::None);
    v.setZoom(2.0);
    v.grab();
    TestClock::advance(0.5); // the sharp render of the settled zoom
    shoot("pdf-viewer-zoomed");
}

} // namespace

namespace {

// On a phone the page slider keeps a usable width (the page label moves above it), a long
// title keeps its start and ends in an ellipsis, and the page grid spreads over the width.
TEST_F(PdfViewerWidgetTest, BarsAndPageGridFitEveryWidth) {
    // A long title and a 9-page grid are laid out at phone and tablet sizes in both orientations.
    const QString path = home() + "/The Shooting Star and other stories.pdf";
    ASSERT_TRUE(PdfFixtures::writeNumberedPdf(path, 9));
    auto& v = open(path);
    v.showPanel(PdfViewerWidget::Panel::Thumbnails);
    for (const QSize size :
         {QSize(320, 480), QSize(480, 320), QSize(568, 320), QSize(768, 1024), QSize(1024, 768)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        v.resize(size);
        v.grab(); // lays everything out as it is drawn

        auto* slider = v.findChild<QSlider*>();
        ASSERT_NE(slider, nullptr);
        EXPECT_GE(slider->width(), 96);
        // The slider's right edge, mapped into viewer coordinates, must not pass the viewer's
        // width.
        EXPECT_LE(slider->mapTo(&v, QPoint(slider->width(), 0)).x(), size.width());

        ui::Label* title = nullptr;
        for (auto* label : v.findChildren<ui::Label*>())
            if (label->text() == v.title())
                title = label;
        ASSERT_NE(title, nullptr);
        // The visible title is rebuilt with the same font, elide mode and width the label uses.
        const QString shown =
            QFontMetrics(title->fittedFont())
                .elidedText(title->text(), title->lineBreakMode(), title->contentsRect().width());
        EXPECT_TRUE(shown.startsWith("The ")) << shown.toStdString();
        if (shown != title->text()) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        }

        // Pages side by side as far as they fit, the row filled across.
        QListView* grid = v.thumbnailsPanel()->view();
        const int room = grid->viewport()->width();
        // Assumes 140-pixel cells and 24 pixels of margin, with at least one column. For example,
        // a 744-pixel viewport gives (744 − 24) / 140 = 5 columns.
        const int columns = std::max(1, (room - 24) / 140);
        for (int page = 1; page < columns; ++page) {
            const QRect r = grid->visualRect(grid->model()->index(page, 0));
            EXPECT_EQ(r.y(), grid->visualRect(grid->model()->index(0, 0)).y()) << "page " << page + 1;
        }
        const QRect lastInRow = grid->visualRect(grid->model()->index(columns - 1, 0));
        // The right edge of the last cell in the first row must come within 40 pixels of the
        // viewport's width.
        EXPECT_GT(lastInRow.x() + grid->gridSize().width(), room - 40) << "the columns fill the row";
    }
}

} // namespace
