/*
 * Checks that a text field asking for the keyboard before its screen is shown gets focus once the
 * screen appears, after a push, a pop back and a modal presentation, and that a withdrawn or
 * superseded request is dropped. FieldScreen asks from viewWillAppear, and the fixture shows and
 * activates a window so that Qt will hand out focus at all.
 */
#include "support/UiTest.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"
#include "ui/Window.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A screen whose field asks for the keyboard when the screen is about to appear.
class FieldScreen : public ui::ViewController {
  public:
    QPointer<ui::TextField> field;
    // When false, viewWillAppear asks for nothing, which leaves the requests to the test.
    bool asks = true;

  protected:
    void loadView() override {
        auto* view = new QWidget;
        auto* layout = new QVBoxLayout(view);
        field = new ui::TextField(view);
        layout->addWidget(field);
        setView(view);
    }
    void viewWillAppear(bool) override {
        if (asks)
            field->becomeFirstResponder();
    }
};

class FocusTest : public UiTest {
  protected:
    void show(ui::ViewController& root) {
        window.setRootViewController(&root);
        window.makeKeyAndVisible();
        // Qt only gives keyboard focus to widgets in the active window, so without this no field
        // could become first responder.
        QApplication::setActiveWindow(&window);
    }
    ui::Window window;
};

TEST_F(FocusTest, AFieldAskedForBeforeItIsShownTakesTheKeyboardWhenShown) {
    FieldScreen root;
    FieldScreen pushed;
    FieldScreen presented;
    ui::NavigationController nav(&root);
    show(nav);
    EXPECT_TRUE(root.field->isFirstResponder());

    nav.pushViewController(&pushed, true);
    EXPECT_TRUE(pushed.field->isFirstResponder());
    // Typing lands in it.
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    EXPECT_EQ(pushed.field->text(), "abc");

    nav.popViewControllerAnimated(false);
    EXPECT_TRUE(root.field->isFirstResponder());

    root.presentViewController(&presented, false);
    EXPECT_TRUE(presented.field->isFirstResponder());
    presented.dismissViewControllerAnimated(false);
}

TEST_F(FocusTest, ResigningBeforeTheScreenShowsDropsTheRequest) {
    FieldScreen root;
    FieldScreen pushed;
    pushed.asks = false;
    ui::NavigationController nav(&root);
    show(nav);
    // Asked for and taken back while the screen is not yet shown.
    pushed.view();
    pushed.field->becomeFirstResponder();
    pushed.field->resignFirstResponder();
    nav.pushViewController(&pushed, false);
    EXPECT_FALSE(pushed.field->isFirstResponder());
    // A newer request wins over an older one that still waits.
    FieldScreen other;
    other.asks = false;
    other.view();
    other.field->becomeFirstResponder();
    pushed.field->becomeFirstResponder();
    EXPECT_TRUE(pushed.field->isFirstResponder());
    nav.pushViewController(&other, false);
    EXPECT_FALSE(other.field->isFirstResponder());
}

} // namespace
