/*
 * Tests alert views and action sheets: how button indices are laid out, how clicks and dismissals
 * reach a delegate, how alerts shown before any window are queued, and how text fields and
 * keyboard focus behave. The fixture builds its window only in showWindow, so a test can show an
 * alert before any window exists. TearDown clears any alerts still showing before it releases the
 * window and the stack. The recording delegate keeps clicks and dismissals in separate lists of
 * sender and index pairs. That lets a test tell a button press apart from a dismissal made by
 * code.
 */
#include "support/UiDriver.h"
#include "support/UiTest.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"
#include "ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

namespace {

// Both lists use QObject* as the sender, so alerts and sheets share them. Entries appear in the
// order the callbacks fire.
struct Answers : ui::AlertViewDelegate, ui::ActionSheetDelegate {
    QList<QPair<QObject*, int>> clicks;
    QList<QPair<QObject*, int>> dismissals;
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) override {
        clicks.append({alert, index});
    }
    void alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index) override {
        dismissals.append({alert, index});
    }
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, int index) override {
        clicks.append({sheet, index});
    }
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet* sheet, int index) override {
        dismissals.append({sheet, index});
    }
};

class Alerts : public UiTest {
  protected:
    // This is kept out of SetUp so that a test can show an alert before any window exists.
    void showWindow() {
        window = std::make_unique<ui::Window>();
        nav = std::make_unique<ui::NavigationController>(&root);
        window->setRootViewController(nav.get());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Any alert still showing is cleared first, so none outlives the window it sits over.
        ui::AlertView::dismissAll();
        window.reset();
        nav.reset();
        UiTest::TearDown();
    }

    Answers answers;
    ui::ViewController root;
    std::unique_ptr<ui::NavigationController> nav;
    std::unique_ptr<ui::Window> window;
};

TEST_F(Alerts, ButtonIndicesPutCancelFirstAndTheHandlerTellsAlertsApart) {
    showWindow();
    // With a cancel title, Cancel takes index 0 and the other titles follow from 1. Without one,
    // as in "Rename", the cancel index is -1 and "One" takes index 0.
    auto* remove = new ui::AlertView("Delete?", "Gone for good", &answers, "Cancel", {"Delete"});
    auto* rename = new ui::AlertView("Rename", {}, &answers, {}, {"One", "Two"});
    remove->setTag(1);
    rename->setTag(2);
    EXPECT_EQ(remove->cancelButtonIndex(), 0);
    EXPECT_EQ(remove->buttonTitleAtIndex(1), "Delete");
    EXPECT_EQ(rename->cancelButtonIndex(), -1);
    EXPECT_EQ(rename->buttonTitleAtIndex(0), "One");
    remove->show();
    rename->show();
    // Alerts are listed in the order they were shown, so the last one, "Rename", is on top.
    ASSERT_EQ(UiDriver::alerts(), (QList<ui::AlertView*>{remove, rename}));

    // The tap lands on the topmost alert first, then "Delete" is found on the alert that remains.
    // That gives clicks in the order rename then remove, each at index 1, plus one dismissal each.
    EXPECT_TRUE(UiDriver::tapAlert(1)); // "Two" on the topmost
    EXPECT_TRUE(UiDriver::tapAlertButton("Delete"));
    ASSERT_EQ(answers.clicks.size(), 2);
    EXPECT_EQ(answers.clicks[0], (QPair<QObject*, int>{rename, 1}));
    EXPECT_EQ(answers.clicks[1], (QPair<QObject*, int>{remove, 1}));
    EXPECT_EQ(answers.dismissals.size(), 2);
    EXPECT_TRUE(UiDriver::alerts().isEmpty());
}

TEST_F(Alerts, AlertsRaisedBeforeTheWindowShowsWaitForIt) {
    // No window exists yet, so show() only queues the alert. showWindow then displays it and
    // empties the queue.
    auto* early = new ui::AlertView("Import", "A file arrived", &answers, {}, {"Ok"});
    early->show();
    EXPECT_TRUE(UiDriver::alerts().isEmpty());
    EXPECT_EQ(ui::AlertView::queuedAlerts(), QList<ui::AlertView*>{early});
    showWindow();
    EXPECT_EQ(UiDriver::alerts(), QList<ui::AlertView*>{early});
    EXPECT_TRUE(ui::AlertView::queuedAlerts().isEmpty());
    EXPECT_TRUE(UiDriver::tapAlert(0));
    EXPECT_EQ(answers.clicks.size(), 1);
}

TEST_F(Alerts, TextEntryStylesGiveFieldsTheHandlerReads) {
    showWindow();
    QString typed;
    // This alert lives on the stack, has a parent and no delegate. Its onClick callback reads the
    // field when the button is pressed, and the field is still there after dismissal.
    ui::AlertView secure("Passcode", {}, nullptr, "Cancel", {"OK"}, &root);
    secure.setAlertViewStyle(ui::AlertView::Style::SecureTextInput);
    secure.onClick = [&](ui::AlertView* alert, int) { typed = alert->textFieldAtIndex(0)->text(); };
    secure.show();
    EXPECT_TRUE(secure.textFieldAtIndex(0)->isSecureTextEntry());
    EXPECT_TRUE(UiDriver::typeInAlert("1234"));
    // Index 1 is "OK", because Cancel holds 0.
    EXPECT_TRUE(UiDriver::tapAlert(1));
    EXPECT_EQ(typed, "1234");
    EXPECT_EQ(secure.textFieldAtIndex(0)->text(), "1234") << "a kept alert keeps its field after dismissal";

    ui::AlertView plain("Name", {}, nullptr, "Cancel", {"Save"}, &root);
    plain.setAlertViewStyle(ui::AlertView::Style::PlainTextInput);
    EXPECT_FALSE(plain.textFieldAtIndex(0)->isSecureTextEntry());
    // A plain text-entry alert has a single field, so asking for index 1 yields null.
    EXPECT_EQ(plain.textFieldAtIndex(1), nullptr);
}

TEST_F(Alerts, DismissalByCodeIsNotAClick) {
    showWindow();
    // With only a cancel title and no other buttons, Cancel is index 0.
    auto* alert = new ui::AlertView("Busy", {}, &answers, "Cancel", {});
    alert->show();
    // A dismissal made by code reports only a dismissal, never a click. Once the alert has gone,
    // tapAlert(0) finds nothing and returns false.
    alert->dismissWithClickedButtonIndexAnimated(0, false);
    EXPECT_TRUE(answers.clicks.isEmpty());
    EXPECT_EQ(answers.dismissals.size(), 1);
    EXPECT_FALSE(UiDriver::tapAlert(0));
}

TEST_F(Alerts, ActionSheetIndicesAndClickVersusCodeDismissal) {
    useDevice(fnd::DeviceFamily::iPhone, 480);
    showWindow();
    // In a sheet the destructive button comes first (0), the other titles follow (1, 2), and
    // Cancel comes last (3). So the tap on "Copy" is reported as index 2.
    auto* sheet = new ui::ActionSheet("File", &answers, "Cancel", "Delete", {"Rename", "Copy"});
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "Rename");
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    sheet->showInView(root.view());
    EXPECT_FALSE(sheet->isPopover());
    EXPECT_TRUE(UiDriver::tapSheetButton("Copy"));
    EXPECT_EQ(answers.clicks, (QList<QPair<QObject*, int>>{{sheet, 2}}));
    EXPECT_EQ(answers.dismissals.size(), 1);

    answers.clicks.clear();
    // QPointer shows whether the sheet deleted itself. With no destructive button, "Mail" is 0 and
    // Cancel is 1.
    QPointer<ui::ActionSheet> second = new ui::ActionSheet({}, &answers, "Cancel", {}, {"Mail"});
    second->showInView(root.view());
    second->dismissWithClickedButtonIndexAnimated(second->cancelButtonIndex(), false);
    EXPECT_TRUE(answers.clicks.isEmpty()) << "a dismissal by code reports no click";
    EXPECT_EQ(answers.dismissals.last(), (QPair<QObject*, int>{second.data(), 1}));
    // The sheet's deferred deletion runs only here, after which the QPointer reads null.
    UiDriver::flushDeletes();
    EXPECT_TRUE(second.isNull()) << "an unparented sheet deletes itself";
}

TEST_F(Alerts, OnIPadASheetFromABarButtonIsAPopoverWhoseOutsideTapCancels) {
    showWindow();
    auto* item = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Action);
    root.navigationItem().setRightBarButtonItem(item);
    // "Mail" is 0, "Print" is 1 and Cancel is 2. A tap outside the popover is expected to report
    // Cancel's index as a click.
    auto* sheet = new ui::ActionSheet({}, &answers, "Cancel", {}, {"Mail", "Print"});
    sheet->showFromBarButtonItem(item, true);
    EXPECT_TRUE(sheet->isPopover());
    auto* overlay = window->overlays().last();
    // The click lands near the bottom-left corner of the topmost overlay.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, overlay->height() - 5));
    EXPECT_EQ(answers.clicks, (QList<QPair<QObject*, int>>{{sheet, 2}}));
    EXPECT_EQ(UiDriver::actionSheet(), nullptr);
}

} // namespace

TEST_F(Alerts, AnAlertOrSheetTakesTheKeyboardStartingOnCancelAndGivesItBack) {
    useDevice(fnd::DeviceFamily::iPhone, 568); // the sheet rises with its Cancel button
    showWindow();
    // The field takes focus before any alert appears. shouldReturn records whether a Return key
    // ever reaches it.
    auto* below = new ui::TextField(root.view());
    below->show();
    below->setFocus();
    QString typedBelow;
    below->shouldReturn = [&](ui::TextField*) {
        typedBelow = "return";
        return true;
    };
    // Focus is read from the window on each call, so each key press goes to whatever holds focus
    // at that moment.
    const auto focus = [&] { return window->focusWidget(); };
    const auto press = [&](Qt::Key key) { QTest::keyClick(focus(), key); };

    // Starts on Cancel; Tab goes round the alert's buttons only; Escape is Cancel.
    auto* remove = new ui::AlertView("Delete?", {}, &answers, "No", {"Yes"});
    remove->show();
    ASSERT_NE(qobject_cast<QPushButton*>(focus()), nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(focus())->text(), "No");
    // With two buttons, Tab alternates Yes, No, Yes and never leaves the alert.
    for (const char* expected : {"Yes", "No", "Yes"}) {
        press(Qt::Key_Tab);
        EXPECT_EQ(qobject_cast<QPushButton*>(focus())->text(), expected);
    }
    // Seen as in an active window, where the focused button wears its ring.
    QApplication::setActiveWindow(window.get());
    // The screenshots go under the current working directory.
    const QString shots = QDir::currentPath() + "/screenshots/";
    EXPECT_TRUE(UiDriver::screenshot(*window, shots + "alert-keyboard-on-yes-iphone-568h.png"));
    // Escape reports a click at Cancel's index 0, and focus returns to the field below.
    press(Qt::Key_Escape);
    EXPECT_EQ(answers.clicks, (QList<QPair<QObject*, int>>{{remove, 0}}));
    EXPECT_EQ(focus(), below) << "the keyboard is back where it was";

    // Return presses the focused button, never the field below.
    auto* again = new ui::AlertView("Delete?", {}, &answers, "No", {"Yes"});
    again->show();
    // Focus starts on Cancel, so Return clicks index 0, and the field's shouldReturn is never
    // called.
    press(Qt::Key_Return);
    EXPECT_EQ(answers.clicks.last(), (QPair<QObject*, int>{again, 0}));
    EXPECT_TRUE(typedBelow.isEmpty());

    // In a text-entry alert Return answers with the first button that is not Cancel.
    auto* prompt = new ui::AlertView("Password", {}, &answers, "Cancel", {"OK"});
    prompt->setAlertViewStyle(ui::AlertView::Style::SecureTextInput);
    prompt->show();
    // A text-entry alert focuses its field. Return there answers with index 1, "OK".
    EXPECT_EQ(focus(), prompt->textFieldAtIndex(0));
    QTest::keyClicks(focus(), "pw");
    press(Qt::Key_Return);
    EXPECT_EQ(answers.clicks.last(), (QPair<QObject*, int>{prompt, 1}));
    EXPECT_EQ(prompt->textFieldAtIndex(0)->text(), "pw");

    // A sheet starts on Cancel too, not on its destructive choice, and Escape cancels it.
    auto* sheet = new ui::ActionSheet("Remove?", &answers, "Cancel", "Remove", {"Keep a copy"});
    sheet->showInView(root.view());
    ASSERT_NE(qobject_cast<QPushButton*>(focus()), nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(focus())->text(), "Cancel");
    EXPECT_TRUE(UiDriver::screenshot(*window, shots + "sheet-keyboard-on-cancel-iphone-568h.png"));
    press(Qt::Key_Escape);
    // The test compares against cancelButtonIndex() rather than a fixed number, so the button
    // layout can change without breaking it.
    EXPECT_EQ(answers.clicks.last(), (QPair<QObject*, int>{sheet, sheet->cancelButtonIndex()}));
    EXPECT_TRUE(typedBelow.isEmpty());
}
