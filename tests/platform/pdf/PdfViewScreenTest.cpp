/*
 * Tests presenting PdfViewScreen over a root view controller in a key window. It checks that the
 * screen fills the window with the status bar hidden, that page turns follow the toolkit's instant
 * animation mode, and that the Done action dismisses the screen, restores the status bar and tells
 * the delegate once.
 */
#include "pdf/PdfViewScreen.h"
#include "pdf/PageTurnAnimator.h"
#include "pdf/PdfViewDocument.h"
#include "pdf/PdfViewerWidget.h"
#include "support/PdfFixtures.h"
#include "support/UiDriver.h"
#include "support/UiTest.h"
#include "ui/Animation.h"
#include "ui/Window.h"

#include <QAction>

using namespace pdf;

namespace {

// Counts pdfViewScreenDidClose calls so the test can check there was exactly one.
struct RecordingDelegate : PdfViewScreenDelegate {
    int closed = 0;
    void pdfViewScreenDidClose(PdfViewScreen*) override { ++closed; }
};

class PdfViewScreenTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        root = std::make_unique<ui::ViewController>();
        window = std::make_unique<ui::Window>();
        window->setRootViewController(root.get());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The window goes first because setRootViewController was given root as a raw pointer.
        window.reset();
        root.reset();
        UiTest::TearDown();
        // The page tests of this suite time their own turns.
        ui::Animation::setInstant(false);
    }
    std::unique_ptr<ui::ViewController> root;
    std::unique_ptr<ui::Window> window;
};

TEST_F(PdfViewScreenTest, ShowsTheDocumentFullScreenAndClosesItselfOnDone) {
    const QString path = home() + "/Three.pdf";
    ASSERT_TRUE(PdfFixtures::writeNumberedPdf(path, 3));
    PdfViewDocument document(path);
    ASSERT_FALSE(document.isLocked());
    RecordingDelegate delegate;
    // Presenting moves ownership to root, so a raw pointer is kept for the checks that follow.
    auto owned = std::make_unique<PdfViewScreen>(&document, &delegate);
    PdfViewScreen* screen = owned.get();
    root->presentViewController(std::move(owned), false);

    EXPECT_EQ(UiDriver(*window).topScreen(), screen);
    ASSERT_NE(screen->viewer(), nullptr);
    EXPECT_EQ(screen->viewer()->document(), &document);
    EXPECT_EQ(screen->view()->size(), window->size()) << "no status strip over the page";
    EXPECT_TRUE(window->isStatusBarHidden());

    // The page turn follows the toolkit's instant mode: no clock needed to land on page 2.
    EXPECT_TRUE(PageTurnAnimator::isInstant());
    screen->viewer()->nextPage();
    EXPECT_EQ(screen->viewer()->currentPage(), 1);

    screen->viewer()->doneAction()->trigger();
    // Runs the pending deferred deletions, so the dismissed screen is gone before the top screen
    // is checked.
    UiDriver::flushDeletes();
    EXPECT_EQ(UiDriver(*window).topScreen(), root.get());
    EXPECT_FALSE(window->isStatusBarHidden());
    EXPECT_EQ(delegate.closed, 1);
}

} // namespace
