/*
 * Exercises a preview controller pushed onto a navigation stack and fed by a data source that
 * serves local file URLs. SetUp writes three files, then builds a stack over an empty root screen
 * inside a visible window. The push helper hands a new previewer to the stack and keeps only a raw
 * pointer to it. The tests page through the items with the bar items, close the previewer with
 * Done, clamp an index past the end, and reload after the source has been emptied.
 */
#include "preview/QLPreviewController.h"
#include "preview/PreviewWidget.h"
#include "support/UiDriver.h"
#include "support/UiTest.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

#include <QAction>

using preview::QLPreviewController;

namespace {

struct Items : preview::QLPreviewControllerDataSource {
    QList<QUrl> urls;
    int numberOfPreviewItemsInPreviewController(QLPreviewController*) override { return int(urls.size()); }
    // QList::value gives a default QUrl for an index outside the list, so the source never fails
    // on a bad index.
    QUrl previewControllerPreviewItemAtIndex(QLPreviewController*, int index) override {
        return urls.value(index);
    }
};

class QLPreviewControllerTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        for (const char* name : {"a.txt", "b.txt", "c.bin"})
            items.urls << QUrl::fromLocalFile(makeFile(home() + "/" + name, QByteArray("text of ") + name));
        nav = std::make_unique<ui::NavigationController>(&root);
        window = std::make_unique<ui::Window>();
        window->setRootViewController(nav.get());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The window holds a raw pointer to the stack, so the window is released first, and both
        // go before UiTest::TearDown.
        window.reset();
        nav.reset();
        UiTest::TearDown();
    }
    QLPreviewController* push(int index) {
        // The stack takes ownership when the previewer is pushed, so the returned pointer is good
        // only while the previewer is still on the stack.
        auto owned = std::make_unique<QLPreviewController>();
        owned->setDataSource(&items);
        owned->setCurrentPreviewItemIndex(index);
        QLPreviewController* previewer = owned.get();
        nav->setToolbarHidden(false);
        nav->pushViewController(std::move(owned), false);
        return previewer;
    }

    Items items;
    ui::ViewController root;
    std::unique_ptr<ui::NavigationController> nav;
    std::unique_ptr<ui::Window> window;
};

TEST_F(QLPreviewControllerTest, PagesThroughItsItemsWithTheBarItems) {
    // Index 1 is b.txt. The counter is one-based, so it reads "2 of 3".
    QLPreviewController* previewer = push(1);
    ASSERT_EQ(nav->topViewController(), previewer);
    EXPECT_EQ(previewer->numberOfItems(), 3);
    EXPECT_EQ(previewer->currentPreviewItemIndex(), 1);
    EXPECT_EQ(previewer->currentItemPath(), home() + "/b.txt");
    EXPECT_EQ(previewer->title(), "b.txt");
    EXPECT_EQ(previewer->counterText(), "2 of 3");
    EXPECT_FALSE(previewer->previewWidget()->barsShown()) << "the stack's bars stand in for the previewer's";

    // Moving from 1 to 2 reaches the last item, c.bin, which has no preview kind, and Next turns
    // off.
    previewer->nextItem()->tap();
    EXPECT_EQ(previewer->title(), "c.bin");
    EXPECT_EQ(previewer->previewWidget()->currentKind(), preview::PreviewKind::None);
    EXPECT_FALSE(previewer->nextItem()->isEnabled());
    previewer->previousItem()->tap();
    previewer->previousItem()->tap();
    EXPECT_EQ(previewer->currentPreviewItemIndex(), 0);
    EXPECT_FALSE(previewer->previousItem()->isEnabled());
    EXPECT_TRUE(previewer->nextItem()->isEnabled());

    previewer->doneItem()->tap();
    // Done pops the previewer. Deferred deletions must run before the top of the stack is checked.
    UiDriver::flushDeletes();
    EXPECT_EQ(nav->topViewController(), &root);
}

TEST_F(QLPreviewControllerTest, AnIndexPastTheEndIsClampedAndRemoteItemsAreNotFetched) {
    items.urls << QUrl("http://127.0.0.1:9/remote.txt");
    // With a fourth, remote item there are four entries, so 9 is clamped to 3, the last index.
    // That item has no local path and no title.
    QLPreviewController* previewer = push(9);
    EXPECT_EQ(previewer->currentPreviewItemIndex(), 3);
    EXPECT_EQ(previewer->currentItemPath(), QString());
    EXPECT_EQ(previewer->title(), QString());

    items.urls.clear();
    // After the URLs are cleared, reloadData asks the source again and finds no items and no
    // current path.
    previewer->reloadData();
    EXPECT_EQ(previewer->numberOfItems(), 0);
    EXPECT_EQ(previewer->currentItemPath(), QString());
}

} // namespace
