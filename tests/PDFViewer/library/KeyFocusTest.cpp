/*
 * Checks that screens opened from the library list hold the keyboard focus as soon as they appear,
 * so typing reaches them with no click first. Each test opens a screen through the list's own
 * action and then sends keys to whatever widget has application focus. It then reads the result
 * from a named field or counter on that screen.
 */
#include "library/MTViewController.h"
#include "library/SeachDocumentDirectoryViewController.h"
#include "settings/ChangePrivatePasswordViewController.h"
#include "settings/PrivateAccessViewController.h"
#include "support/LibraryListTest.h"
#include "ui/NavigationController.h"
#include "ui/SearchBar.h"
#include "ui/TextField.h"
#include "viewers/ImageViewController.h"

#include <QApplication>
#include <QImage>
#include <QTest>

// The screens whose field takes the keyboard have it as soon as they are shown: typing
// right away lands there.
class KeyFocusTest : public LibraryListTest {
  protected:
    // The harness window is made active first, because QApplication::focusWidget() only reports
    // focus inside the active window. Without this, type() and the key clicks would have no
    // target.
    void SetUp() override {
        LibraryListTest::SetUp();
        QApplication::setActiveWindow(delegate->window.get());
    }
    // qobject_cast gives null when the top screen is another class, so each test asserts non-null
    // before using the result.
    template <class Screen> Screen* top() const { return qobject_cast<Screen*>(driver().topScreen()); }
    // The keys go to the current focus widget, not to the field the test expects, so the test
    // passes only if focus already sits in that field.
    static void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
};

TEST_F(KeyFocusTest, SearchTakesTheKeyboardOnEveryAppearance) {
    list().segmentAction(0);
    auto* search = top<SeachDocumentDirectoryViewController>();
    ASSERT_NE(search, nullptr);
    ASSERT_NE(search->searchBar, nullptr);
    EXPECT_TRUE(search->searchBar->isFirstResponder());
    type("rep");
    EXPECT_EQ(search->searchBar->text(), "rep");
}

TEST_F(KeyFocusTest, ThePrivateFolderPasswordScreensTakeTheKeyboard) {
    MTViewController& root = list();
    root.privatePasswordEditing();
    auto* set = top<PrivateAccessViewController>();
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->txtPassword->isFirstResponder());
    type("1234");
    EXPECT_EQ(set->txtPassword->text(), "1234");
    driver().backTo(root);

    // With no stored password the list opened the screen that sets one. After a password is
    // stored, the same action opens the screen that changes it, whose first field is the old
    // password.
    storeSecret("privateAccessPassword", "old");
    root.privatePasswordEditing();
    auto* change = top<ChangePrivatePasswordViewController>();
    ASSERT_NE(change, nullptr);
    EXPECT_TRUE(change->txtOldPassWord->isFirstResponder());
    type("old");
    EXPECT_EQ(change->txtOldPassWord->text(), "old");
}

TEST_F(KeyFocusTest, TheImageViewerTurnsPagesWithTheArrowKeysAtOnce) {
    for (const char* name : {"a.png", "b.png"}) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(docs + "/" + name);
    }
    relist();
    UiDriver::tapRow(table(), rowOf("a.png"));
    auto* viewer = top<ImageViewController>();
    ASSERT_NE(viewer, nullptr);
    // The images are listed in name order, so a.png opens at index 0. Right moves imgTag to 1 and
    // Left brings it back to 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(viewer->imgTag, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(viewer->imgTag, 0);
}
