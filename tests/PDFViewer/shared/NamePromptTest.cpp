/*
 * Drives AddNewFolderViewController inside a launched app. One prompt is made per test and given a
 * recording receiver as its delegate. open() sets the shared FolderType and the prompt's mode
 * before pushing it. The tests cover field editing rules and what Done does in each mode: refusal
 * alerts, busy panels shown one run-loop turn before the work, receiver calls, notifications and
 * closing. They also cover delayed FTP closes and rotation layout. TestClock holds deferred work,
 * so runPending and advance decide when queued steps fire.
 */
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "shared/AddNewFolderViewController.h"
#include "support/AppHarness.h"
#include "support/DisplayProbe.h"
#include "support/PromptRecorders.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "viewers/TextFileListViewController.h"

#include <QDir>

using fnd::Paths;

class NamePromptTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        launch();
        prompt = std::make_unique<AddNewFolderViewController>();
        prompt->delegate = &receiver;
    }
    // The prompt outlives the base teardown, since the app's stacks hold it by pointer until then.
    void TearDown() override {
        AppTest::TearDown();
        prompt.reset();
    }
    // Opens the kept prompt the way the flow does: mode first, then a push.
    AddNewFolderViewController& open(int mode, ui::NavigationController* stack = nullptr) {
        delegate->FolderType = mode;
        prompt->setMode(mode);
        (stack ? stack : &nav())->pushViewController(prompt.get(), false);
        return *prompt;
    }
    void confirm(const QString& text) {
        prompt->txtFolderName->setText(text);
        prompt->Done();
    }
    ui::ViewController* top() const { return driver().topScreen(); }
    // The navigation stack owns the screen; the raw pointer is returned for later top()
    // comparisons.
    ui::ViewController* pushPlain(const QString& title) {
        auto screen = std::make_unique<ui::ViewController>();
        screen->setTitle(title);
        ui::ViewController* raw = screen.get();
        nav().pushViewController(std::move(screen), false);
        return raw;
    }

    RecordingFolderDelegate receiver;
    std::unique_ptr<AddNewFolderViewController> prompt;
};

TEST_F(NamePromptTest, EditingRefusesATypedDotAndTurnsDotBlankIntoBlank) {
    delegate->strChangeName = "Plan.final.pdf";
    // Rename pre-fills the name without its last extension, and the prompt keeps that extension in
    // strpathExtension.
    ui::TextField& field = *open(NameConfirmation::Rename).txtFolderName;
    EXPECT_EQ(field.text(), "Plan.final");
    EXPECT_EQ(prompt->strpathExtension, "pdf");
    EXPECT_EQ(prompt->title(), fnd::Localized::string("Add_Rename_bartitle"));

    // A typed dot is rejected and the text is unchanged. Deleting an existing dot or pasting a
    // dotted name is allowed.
    EXPECT_FALSE(field.insertText("."));
    EXPECT_EQ(field.text(), "Plan.final");
    // In Plan.final the dot is at index 4, so cursor 5 sits just after it and deleteBackward
    // removes it.
    field.setCursorPosition(5);
    EXPECT_TRUE(field.deleteBackward()) << "deleting the pre-filled dot is allowed";
    EXPECT_EQ(field.text(), "Planfinal");
    EXPECT_TRUE(field.replaceRange({0, int(field.text().size())}, "a.b")) << "a pasted dotted name is kept";
    EXPECT_EQ(field.text(), "a.b");

    // The double-space shortcut's ". " becomes one blank.
    field.setText("word.");
    field.setCursorPosition(5);
    // A blank typed right after a dot replaces the dot, leaving word plus one blank with the
    // cursor still at 5.
    EXPECT_TRUE(field.insertText(" "));
    EXPECT_EQ(field.text(), "word ");
    EXPECT_EQ(field.cursorPosition(), 5);

    // Modes 2 and 7 start empty; modes 0, 4 and 6 keep what was typed before.
    nav().popViewControllerAnimated(false);
    open(NameConfirmation::NewFolder);
    // field still refers to the same kept prompt's text field across opens.
    EXPECT_EQ(field.text(), "");
    field.setText("draft");
    nav().popViewControllerAnimated(false);
    open(NameConfirmation::ZipName);
    EXPECT_EQ(field.text(), "draft");
    EXPECT_EQ(prompt->lblName->text(), fnd::Localized::string("Add_Zip_subtitle"));
}

TEST_F(NamePromptTest, RenameHandsOnTheNewNameAfterClosingAndRefusalsKeepThePromptOpen) {
    makeFile(Paths::documents() + "/Plan.final.pdf");
    prompt->docPath = Paths::documents();
    delegate->strChangeName = "Plan.final.pdf";
    open(NameConfirmation::Rename);

    // Done with the untouched pre-filled name gives the literal Error alert. Once it is dismissed,
    // the prompt is still on top.
    prompt->Done();
    ASSERT_NE(UiDriver::alert(), nullptr) << "the unchanged test compares only the first piece";
    EXPECT_EQ(UiDriver::alert()->title(), "Error");
    UiDriver::tapAlert(0);
    EXPECT_EQ(top(), prompt.get());

    confirm("  ");
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), fnd::Localized::string("Add_BlankNameAlert_title"));
    UiDriver::tapAlert(0);
    EXPECT_TRUE(receiver.calls.isEmpty());

    // The trimmed name plus the kept pdf extension reaches the receiver after the prompt has
    // popped, and the field is left showing the full name.
    confirm(" Summary ");
    EXPECT_EQ(top(), &rootList());
    EXPECT_EQ(receiver.calls, QStringList({"rename:Summary.pdf"}));
    EXPECT_EQ(prompt->txtFolderName->text(), "Summary.pdf");
}

TEST_F(NamePromptTest, ZipNameShowsTheBusyPanelFirstAndASecondDoneIsIgnored) {
    prompt->docPath = Paths::documents();
    open(NameConfirmation::ZipName);
    prompt->txtFolderName->setText("Bundle");
    // Return and Done both confirm, yet only one zip request may follow.
    prompt->txtFolderName->pressReturn();
    prompt->Done();
    EXPECT_TRUE(DisplayProbe::busyPanelShowing());
    EXPECT_EQ(DisplayProbe::busyPanelTitle(), "Creating Zip");
    EXPECT_TRUE(receiver.calls.isEmpty()) << "the panel gets one turn of the run loop to appear";

    // Running the pending turn does the zip, hides the panel and pops the prompt.
    TestClock::runPending();
    EXPECT_EQ(receiver.calls, QStringList({"zip:Bundle"}));
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_EQ(top(), &rootList());
}

TEST_F(NamePromptTest, AReceiverThatHasGoneIsNotCalled) {
    // The receiver is freed before confirming, so nothing can be recorded, and the prompt must
    // still close and hide its panel.
    auto gone = std::make_unique<RecordingFolderDelegate>();
    prompt->delegate = gone.get();
    gone.reset();
    prompt->docPath = Paths::documents();
    open(NameConfirmation::ZipName);
    confirm("Bundle");
    TestClock::runPending();
    EXPECT_EQ(top(), &rootList());
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
}

TEST_F(NamePromptTest, RecordingNameClosesTheRecordersModalStack) {
    delegate->strFullPath = Paths::documents();
    fnd::SettingsStore::standard().setString("AudioFileType", "caf");
    makeFile(Paths::documents() + "/Take.caf");
    // The recorder stack is presented modally. Ownership passes through the unique_ptr, and
    // recorder stays a raw pointer for open().
    auto* recorder = new ui::NavigationController(std::make_unique<ui::ViewController>());
    rootList().presentViewController(std::unique_ptr<ui::ViewController>(recorder), false);
    open(NameConfirmation::Recording, recorder);
    // Pushing onto the recorder's own stack gives that bar a background image.
    EXPECT_FALSE(recorder->navigationBar()->backgroundImage().isNone());

    // Take clashes with Take.caf under the caf setting. Take 2 is free, and saving it dismisses
    // the whole modal stack.
    confirm("Take");
    ASSERT_NE(UiDriver::alert(), nullptr);
    UiDriver::tapAlert(0);
    confirm("Take 2");
    EXPECT_EQ(receiver.calls, QStringList({"save:Take 2"}));
    EXPECT_TRUE(driver().modalStack().isEmpty());
}

TEST_F(NamePromptTest, TextNoteWaitsForTheEditorsAnswer) {
    delegate->strFullPath = Paths::documents();
    auto notes = std::make_unique<TextFileListViewController>();
    ui::ViewController* noteList = notes.get();
    nav().pushViewController(std::move(notes), false);
    pushPlain("Editor");
    open(NameConfirmation::TextNote);

    // Nobody saves the note: the prompt stays, without its panel.
    NotificationRecorder editor({"TextFileName"});
    // Saving posts TextFileName with the name and leaves success to whoever answers. With no
    // answer, isSuccuessFullyCopied stays false, so the prompt stays and no toast appears.
    confirm("Shopping");
    EXPECT_EQ(DisplayProbe::busyPanelTitle(), "Saving");
    TestClock::runPending();
    EXPECT_EQ(editor.posts, QStringList({"TextFileName:Shopping"}));
    EXPECT_EQ(top(), prompt.get());
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_TRUE(DisplayProbe::toastsShown().isEmpty());

    // This answer sets the flag, so the second Done shows the POSTALERT toast and pops past Editor
    // to the note list.
    editor.answer = [this](const fnd::Notification&) { delegate->isSuccuessFullyCopied = true; };
    prompt->Done();
    TestClock::runPending();
    EXPECT_EQ(editor.posts.size(), 2);
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_EQ(DisplayProbe::toastsShown(), QStringList({fnd::Localized::string("POSTALERT")}));
    EXPECT_EQ(top(), noteList);
}

TEST_F(NamePromptTest, ThePickersFolderFlagEndsWithThePromptsVisit) {
    NotificationRecorder lists({"ADDFOLDER", "ADDPASTEFOLDER"});
    delegate->isPasteFolder = true;
    prompt->docPath = Paths::documents();
    open(NameConfirmation::NewFolder);
    ASSERT_TRUE(driver().tapBack());
    EXPECT_FALSE(delegate->isPasteFolder) << "leaving with Back clears it";

    // With the flag cleared, the main list's own prompt posts plain ADDFOLDER and closes.
    rootList().ToolbarButton(MTViewController::NewFolder);
    auto* listPrompt = qobject_cast<AddNewFolderViewController*>(top());
    ASSERT_NE(listPrompt, nullptr);
    listPrompt->txtFolderName->setText("Fresh");
    listPrompt->Done();
    EXPECT_EQ(lists.posts, QStringList({"ADDFOLDER:Fresh"}));
    EXPECT_EQ(top(), &rootList());
}

TEST_F(NamePromptTest, FtpFolderClosesAfterItsDelayOnlyWhileStillOnTop) {
    ui::ViewController* browser = pushPlain("FTP");
    open(NameConfirmation::FtpFolder);
    // FTP names must be one server segment, so the slash is refused before any call.
    confirm("a/b");
    ASSERT_NE(UiDriver::alert(), nullptr) << "one server path segment only";
    UiDriver::tapAlert(0);

    confirm("Reports");
    // A second Done while the first is pending sends nothing more.
    prompt->Done();
    EXPECT_EQ(receiver.calls, QStringList({"ftp:Reports"}));
    EXPECT_EQ(DisplayProbe::busyPanelTitle(), "Loading");
    // The close fires between 1.1 and 1.2 seconds after Done and returns to the FTP browser.
    TestClock::advance(1.1);
    EXPECT_EQ(top(), prompt.get());
    TestClock::advance(0.1);
    EXPECT_EQ(top(), browser);
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());

    // Back before the delay: the browser stays where it is.
    open(NameConfirmation::FtpFolder);
    confirm("More");
    TestClock::advance(0.5);
    // Back at 0.5 s pops the prompt and hides the panel. The later timer must not pop the browser,
    // leaving only the root and the browser.
    ASSERT_TRUE(driver().tapBack());
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    TestClock::advance(1.0);
    EXPECT_EQ(top(), browser);
    EXPECT_EQ(nav().viewControllers().size(), 2);

    // The delayed close dies with the prompt.
    open(NameConfirmation::FtpFolder);
    confirm("Last");
    // The prompt is popped and freed before its timer would fire.
    nav().popViewControllerAnimated(false);
    prompt.reset();
    TestClock::advance(2);
    EXPECT_EQ(top(), browser);
}

TEST_F(NamePromptTest, RotationMovesTheControlsUnlessTheOrientationIsLocked) {
    quit();
    useDevice(fnd::DeviceFamily::iPhone, 480);
    launch();
    prompt = std::make_unique<AddNewFolderViewController>();
    open(NameConfirmation::NewFolder);
    // On a 480-tall iPhone in portrait the field is at x 20 and 280 wide. Landscape moves the
    // label and the field to x 100 and higher up.
    EXPECT_EQ(prompt->txtFolderName->geometry(), QRect(20, 110, 280, 31));
    ASSERT_TRUE(prompt->shouldAutorotateToInterfaceOrientation(fnd::Orientation::LandscapeLeft));
    prompt->willRotateToInterfaceOrientationDuration(fnd::Orientation::LandscapeLeft, 0);
    EXPECT_EQ(prompt->lblName->geometry(), QRect(100, 28, 280, 21));
    EXPECT_EQ(prompt->txtFolderName->geometry(), QRect(100, 68, 280, 31));
    // The ORIENTATION setting locks rotation.
    fnd::SettingsStore::standard().setBool("ORIENTATION", true);
    EXPECT_FALSE(prompt->shouldAutorotateToInterfaceOrientation(fnd::Orientation::LandscapeLeft));
}

TEST_F(NamePromptTest, Screenshots) {
    const QString dir = QDir::currentPath() + "/screenshots";
    for (const auto& [family, height, name] :
         {std::tuple{fnd::DeviceFamily::iPad, 1024, "prompt-ipad.png"},
          std::tuple{fnd::DeviceFamily::iPhone, 568, "prompt-iphone.png"}}) {
        quit();
        useDevice(family, height);
        launch();
        prompt = std::make_unique<AddNewFolderViewController>();
        prompt->docPath = Paths::documents();
        open(NameConfirmation::NewFolder);
        prompt->txtFolderName->setText("Invoices 2026");
        TestClock::advance(1);
        EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/" + name));
        ASSERT_NE(nav().popViewControllerAnimated(false), nullptr);
    }
    delegate->strChangeName = "Quarterly report.docx";
    open(NameConfirmation::Rename);
    ASSERT_EQ(top(), prompt.get());
    EXPECT_EQ(prompt->title(), fnd::Localized::string("Add_Rename_bartitle"));
    // Private is refused in rename, so the third capture shows the Error alert over the prompt.
    prompt->txtFolderName->setText("Private");
    prompt->Done();
    TestClock::advance(1);
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/prompt-iphone-alert.png"));
}
