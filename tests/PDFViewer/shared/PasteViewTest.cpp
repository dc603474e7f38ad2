/*
 * Tests PasteViewController, the folder picker presented as the root of its own navigation stack.
 * A recording cloud delegate and an in-memory credential backend are installed before launch. One
 * picker is kept per test and presented again as needed, while tapping a folder pushes another
 * picker for that path, so top() is whichever picker is showing. The tests cover the listing (disk
 * order, hidden entries, no Recents, .Private shown as Private with a lock badge), unreadable
 * folders, the private-folder password gate, Paste Here for each source number, cancelling from
 * depth, and which picker makes a new folder.
 */
#include "common/RecoveryCode.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "library/MTViewController.h"
#include "shared/AddNewFolderViewController.h"
#include "shared/FolderListing.h"
#include "shared/PasteViewController.h"
#include "support/AppHarness.h"
#include "support/DisplayProbe.h"
#include "support/MemoryCredentialBackend.h"
#include "support/PromptRecorders.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"

#include <QDir>
#include <unistd.h>

using fnd::Paths;

class PasteViewTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        fnd::Keychain::setBackend(credentials);
        launch();
        picker = std::make_unique<PasteViewController>();
        picker->delegate = &cloud;
        docs = Paths::documents();
    }
    void TearDown() override {
        AppTest::TearDown();
        picker.reset();
    }
    // As the openers do: the kept picker as the root of a new stack, presented.
    void present() {
        // The stack takes the picker by raw pointer, so the test-owned picker can be presented
        // again after a dismissal.
        rootList().presentViewController(std::make_unique<ui::NavigationController>(picker.get()), false);
    }
    PasteViewController* top() const { return qobject_cast<PasteViewController*>(driver().topScreen()); }
    // Each row text is split on " | ", and only its first field, the shown name, is kept.
    QStringList names(int section) const {
        QStringList out;
        for (const QString& row : UiDriver::rows(*top()->tblFilesAndFolder, section))
            out << row.section(" | ", 0, 0);
        return out;
    }
    void tapFolder(const QString& shownName) {
        // A name not shown in section 0 gives -1 and fails the test here.
        const int row = int(names(0).indexOf(shownName));
        ASSERT_GE(row, 0) << shownName.toStdString();
        UiDriver::tapRow(*top()->tblFilesAndFolder, {0, row});
    }
    bool isPresented() const { return !driver().modalStack().isEmpty(); }
    // The picker shown in Documents/A, with its new-folder prompt on top.
    AddNewFolderViewController* promptInA() {
        makeFolder(docs + "/A");
        present();
        tapFolder("A");
        top()->btnAddNewFolderClicked();
        return qobject_cast<AddNewFolderViewController*>(driver().topScreen());
    }

    // Installed into Keychain in SetUp, so tests can toggle unavailable or read items.
    std::shared_ptr<MemoryCredentialBackend> credentials = std::make_shared<MemoryCredentialBackend>();
    RecordingPasteDelegate cloud;
    std::unique_ptr<PasteViewController> picker;
    QString docs;
};

TEST_F(PasteViewTest, ListsFoldersAsOnDiskWithHiddenEntriesAndWithoutRecents) {
    for (const char* folder : {"zeta", "Alpha", ".hidden", "mid", "Backup"})
        makeFolder(docs + "/" + folder);
    for (const char* file : {"b.txt", ".dotfile", "A.pdf"})
        makeFile(docs + "/" + file, 10);
    makeFolder(docs + "/Alpha/Recents");
    makeFile(docs + "/Alpha/inner.txt", 10);
    present();

    // Disk order, no sorting, no pinning.
    const FolderListing disk = FolderListing::read(docs);
    QStringList folders, files;
    for (const FileEntry& e : disk.folders)
        if (e.filename != "Recents")
            folders << (e.filename == ".Private" ? "Private" : e.filename);
    for (const FileEntry& e : disk.files)
        files << e.filename;
    EXPECT_EQ(names(0), folders);
    EXPECT_EQ(names(1), files);
    EXPECT_TRUE(folders.contains(".hidden") && files.contains(".dotfile"));
    EXPECT_EQ(top()->title(), fnd::Localized::string("mtview_title"));

    // Only the private folder carries the lock badge, and the headers carry no count.
    ui::TableView& table = *top()->tblFilesAndFolder;
    // The Private row's cell holds exactly one button, and every other row holds none.
    for (int row = 0; row < names(0).size(); ++row) {
        const auto badges =
            table.cellForRowAtIndexPath({0, row})->contentView()->findChildren<ui::Button*>().size();
        EXPECT_EQ(badges, names(0)[row] == "Private" ? 1 : 0) << names(0)[row].toStdString();
    }
    // The header view comes back to the caller and is deleted when the test ends.
    std::unique_ptr<QWidget> header(top()->tableViewViewForHeaderInSection(&table, 0));
    EXPECT_TRUE(header->findChildren<QLabel*>().isEmpty());

    // "Recents" is hidden below the root too; a folder of files only has no folder header.
    tapFolder("Alpha");
    ASSERT_EQ(top()->title(), "Alpha");
    EXPECT_TRUE(names(0).isEmpty());
    EXPECT_EQ(names(1), QStringList({"inner.txt"}));
    // With no folders, section 0's header gets zero height.
    EXPECT_EQ(top()->tableViewHeightForHeaderInSection(top()->tblFilesAndFolder, 0), 0);

    // A pushed picker lays its rows out for its own width.
    TestClock::advance(1);
    UiDriver::flushDeletes();
    ui::TableViewCell* cell = top()->tblFilesAndFolder->cellForRowAtIndexPath({1, 0});
    ASSERT_NE(cell, nullptr);
    int widest = 0;
    for (auto* label : cell->contentView()->findChildren<QLabel*>())
        widest = std::max(widest, label->geometry().right());
    EXPECT_GT(widest, 600);
}

TEST_F(PasteViewTest, AFolderThatCannotBeReadIsNotEntered) {
    makeFolder(docs + "/Gone");
    makeFolder(docs + "/Locked");
    present();
    // The folder is removed after listing, so its row is still there to tap.
    QDir(docs + "/Gone").removeRecursively();
    tapFolder("Gone");
    EXPECT_EQ(top(), picker.get());
    if (geteuid() != 0) { // permissions do not stop the superuser
        QFile::setPermissions(docs + "/Locked", QFileDevice::Permissions());
        tapFolder("Locked");
        EXPECT_EQ(top(), picker.get());
        // Owner permissions are restored so the folder can be cleaned up.
        QFile::setPermissions(docs + "/Locked",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Neither tap pushed a picker.
    EXPECT_EQ(driver().navigationStack().size(), 1);
}

TEST_F(PasteViewTest, PrivateFolderNeedsItsPasswordOnlyWhenOneIsSet) {
    present();
    tapFolder("Private");
    ASSERT_NE(top(), picker.get()) << "without a password it opens directly";
    EXPECT_EQ(top()->title(), "Private");
    EXPECT_TRUE(Paths::isSame(top()->pastePath, Paths::privateFolder()));
    driver().tapBack();

    // A recovery key plus a stored forgetPassword code give a second accepted entry, which the
    // gate must not store as the password.
    RecoveryCode::overrideKey(QByteArray("test-recovery-key"));
    storeSecret("privateAccessPassword", "s3cret");
    ASSERT_TRUE(fnd::Keychain::set("forgetPassword", "4321"));
    // Each attempt taps Private, checks for a secure-text gate with nothing pushed yet, then types
    // and taps: button 0 cancels and button 1 submits.
    const auto enter = [&](const QString& typed, int button) {
        tapFolder("Private");
        ui::AlertView* gate = picker->privateFolderAlert();
        EXPECT_NE(gate, nullptr);
        if (!gate)
            return;
        EXPECT_EQ(gate->alertViewStyle(), ui::AlertView::Style::SecureTextInput);
        EXPECT_EQ(top(), picker.get()) << "nothing is listed before the password";
        UiDriver::typeInAlert(typed);
        UiDriver::tapAlert(button);
    };
    // A wrong password raises the wrong-password alert and pushes nothing.
    enter("wrong", 1);
    EXPECT_EQ(top(), picker.get());
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), fnd::Localized::string("enter_wrong_alert_title"));
    UiDriver::tapAlert(0);
    enter("s3cret", 0);
    EXPECT_EQ(top(), picker.get()) << "a cancelled entry stays";
    enter("s3cret", 1);
    EXPECT_EQ(top()->title(), "Private");
    driver().tapBack();
    enter("4321", 1);
    EXPECT_EQ(top()->title(), "Private") << "the recovery code is accepted";
    EXPECT_EQ(fnd::Keychain::stringForKey("privateAccessPassword"), "s3cret")
        << "and not stored as the password";

    // A link into the private folder is guarded the same way.
    makeFolder(Paths::privateFolder() + "/inner");
    // Shortcut links into .Private, so tapping it raises the same gate.
    ASSERT_TRUE(QFile::link(Paths::privateFolder() + "/inner", docs + "/Shortcut"));
    driver().tapBack();
    tapFolder("Shortcut");
    EXPECT_NE(picker->privateFolderAlert(), nullptr);
    EXPECT_EQ(top(), picker.get());
}

TEST_F(PasteViewTest, PasteHereAnswersEachSource) {
    makeFolder(docs + "/Dest");
    const QString dest = docs + "/Dest";
    struct Case {
        int source;
        int button;        // 0 No, 1 Yes
        bool listAccepts;  // what the main list answers to "PASTEDATA"
        QStringList posts; // "PASTEDATA" and "CHANGEVIEW" as posted
        QStringList cloudCalls;
        bool closes;
    };
    // Source 0 posts PASTEDATA to the main list and adds CHANGEVIEW and closes only when the list
    // sets isSuccuessFullyCopied. Sources 1 to 3 hand the destination to the cloud delegate, with
    // 2 and 3 making the same call. No does nothing, and source 7 neither posts nor closes.
    const std::vector<Case> cases = {
        {0, 0, true, {}, {}, false},
        {0, 1, true, {"PASTEDATA:" + dest, "CHANGEVIEW:"}, {}, true},
        {0, 1, false, {"PASTEDATA:" + dest}, {}, false},
        {1, 1, true, {}, {"dropbox:" + dest}, true},
        {2, 1, true, {}, {"sugarsync:" + dest}, true},
        {3, 1, true, {}, {"sugarsync:" + dest}, true},
        {3, 0, true, {}, {}, false},
        {7, 1, true, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("source %1, button %2, accepted %3")
                         .arg(c.source)
                         .arg(c.button)
                         .arg(c.listAccepts)
                         .toStdString());
        NotificationRecorder list({"PASTEDATA", "CHANGEVIEW"});
        // An accepting list answers PASTEDATA by setting the success flag.
        if (c.listAccepts)
            list.answer = [this](const fnd::Notification& n) {
                if (n.name == "PASTEDATA")
                    delegate->isSuccuessFullyCopied = true;
            };
        cloud.calls.clear();
        // The main lists refuse a pending item that already lies in the destination.
        delegate->arrCopyPathWithName = c.listAccepts ? QStringList() : QStringList({dest + "/here.txt"});
        delegate->PasteFile = c.source;
        present();
        tapFolder("Dest");
        top()->showAlert();
        ASSERT_NE(UiDriver::alert(), nullptr);
        EXPECT_EQ(UiDriver::alert()->buttonTitles(), QStringList({fnd::Localized::string("alert_btnNo"),
                                                                  fnd::Localized::string("alert_btnYes")}));
        UiDriver::tapAlert(c.button);
        // Yes on source 0 shows Loading, hides it after the pending work, and closes only after a
        // short delay.
        if (c.source == 0 && c.button == 1) {
            EXPECT_EQ(DisplayProbe::busyPanelTitle(), "Loading");
            TestClock::runPending();
            EXPECT_FALSE(DisplayProbe::busyPanelShowing());
            EXPECT_TRUE(isPresented()) << "closing waits for its short delay";
        }
        // 10 ms lets that delayed close fire.
        TestClock::advance(0.01);
        if (!c.listAccepts && c.button == 1) {
            ASSERT_NE(UiDriver::alert(), nullptr) << "the list says why it refused";
            UiDriver::tapAlert(0);
        }
        EXPECT_EQ(list.posts, c.posts);
        EXPECT_EQ(cloud.calls, c.cloudCalls);
        EXPECT_EQ(isPresented(), !c.closes);
        if (!c.closes) {
            EXPECT_EQ(top()->pastePath, dest);
            // Dismissed here so the next case presents a fresh stack.
            rootList().dismissViewControllerAnimated(false);
        }
        UiDriver::flushDeletes();
    }
}

TEST_F(PasteViewTest, CancelFromDepthClosesTheWholePickerOnceAndTheKeptPickerComesBack) {
    makeFolder(docs + "/A/B");
    NotificationRecorder list({"CHANGEVIEW"});
    present();
    tapFolder("A");
    tapFolder("B");
    // The stack holds the root picker plus pickers for A and B.
    ASSERT_EQ(driver().navigationStack().size(), 3);
    // Cancel two levels deep posts one CHANGEVIEW and dismisses the whole presentation.
    ASSERT_TRUE(driver().tapBarButton(fnd::Localized::string("ui_cancel")));
    TestClock::advance(1);
    EXPECT_EQ(list.posts, QStringList({"CHANGEVIEW:"}));
    EXPECT_FALSE(isPresented());
    UiDriver::flushDeletes();

    // The kept picker comes back showing documents, not B's path.
    present();
    EXPECT_EQ(top(), picker.get());
    EXPECT_EQ(top()->pastePath, docs);
    tapFolder("A");
    EXPECT_EQ(top()->title(), "A");
}

TEST_F(PasteViewTest, NewFolderIsMadeOnlyByThePickerWhosePromptAskedForIt) {
    makeFolder(docs + "/A");
    NotificationRecorder lists({"ADDFOLDER", "ADDPASTEFOLDER"});
    present();
    tapFolder("A");
    PasteViewController* inner = top();
    inner->btnAddNewFolderClicked();
    auto* prompt = qobject_cast<AddNewFolderViewController*>(driver().topScreen());
    // The prompt shown is the inner picker's kept objNewFolder, aimed at that picker's path.
    ASSERT_EQ(prompt, inner->objNewFolder.get());
    EXPECT_TRUE(delegate->isPasteFolder);
    EXPECT_EQ(prompt->docPath, docs + "/A");

    prompt->txtFolderName->setText("X");
    prompt->Done();
    // Done posts ADDPASTEFOLDER. Only the picker whose prompt sent it makes the folder, in A, and
    // the flag is cleared.
    EXPECT_EQ(lists.posts, QStringList({"ADDPASTEFOLDER:X"}));
    EXPECT_FALSE(delegate->isPasteFolder);
    EXPECT_TRUE(QFileInfo(docs + "/A/X").isDir());
    EXPECT_FALSE(QFileInfo::exists(docs + "/X")) << "the root picker ignores another picker's folder";
    EXPECT_EQ(top(), inner);
    EXPECT_TRUE(names(0).contains("X"));

    // The picker's prompt is kept and pushed again; Back leaves no flag behind.
    inner->btnAddNewFolderClicked();
    ASSERT_EQ(driver().topScreen(), inner->objNewFolder.get());
    EXPECT_EQ(inner->objNewFolder->txtFolderName->text(), "");
    driver().tapBack();
    EXPECT_FALSE(delegate->isPasteFolder);
}

TEST_F(PasteViewTest, APromptCoveredByTheLockStillMakesThePickersFolder) {
    NotificationRecorder lists({"ADDFOLDER", "ADDPASTEFOLDER"});
    // The main list's last new folder left its folder behind in the state object.
    delegate->strFullPath = docs;
    AddNewFolderViewController* prompt = promptInA();
    ASSERT_NE(prompt, nullptr);

    // The lock comes over the prompt and goes again.
    delegate->openPassCodeWindow();
    ASSERT_NE(driver().topScreen(), prompt);
    EXPECT_TRUE(delegate->isPasteFolder) << "the prompt has not been left";
    driver().modalStack().last()->dismissViewControllerAnimated(false);
    UiDriver::flushDeletes();
    ASSERT_EQ(driver().topScreen(), prompt);

    prompt->txtFolderName->setText("Y");
    prompt->Done();
    EXPECT_EQ(lists.posts, QStringList({"ADDPASTEFOLDER:Y"}));
    EXPECT_TRUE(QFileInfo(docs + "/A/Y").isDir());
    EXPECT_FALSE(QFileInfo::exists(docs + "/Y")) << "the main list made nothing";
    EXPECT_EQ(UiDriver::alert(), nullptr);
}

TEST_F(PasteViewTest, APickersFolderThatCannotBeMadeIsReportedWithTheReason) {
    AddNewFolderViewController* prompt = promptInA();
    ASSERT_NE(prompt, nullptr);
    // Taken after the prompt checked the name: a file now stands where the folder should go.
    prompt->txtFolderName->setText("Late");
    // A file now holds the name. Posting ADDPASTEFOLDER with the prompt as sender makes the picker
    // try, report the reason, and leave the file as it was.
    makeFile(docs + "/A/Late", QByteArray("a file"));
    fnd::NotificationCenter::defaultCenter().post(
        "ADDPASTEFOLDER", QStringLiteral("Late"),
        {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(prompt)}});
    ui::AlertView* alert = UiDriver::alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), fnd::Localized::string("fileops_notDone_title"));
    EXPECT_TRUE(alert->message().contains("Late: An item named \"Late\" already exists."))
        << alert->message().toStdString();
    EXPECT_EQ(readFile(docs + "/A/Late"), "a file");
}

TEST_F(PasteViewTest, Screenshots) {
    const QString dir = QDir::currentPath() + "/screenshots";
    makeFolder(docs + "/Backup");
    makeFile(docs + "/Invoices/2025-01.pdf", 120000);
    makeFile(docs + "/Holiday photos/beach.jpg", 2400000);
    makeFile(docs + "/Quarterly report.docx", 56000);
    makeFile(docs + "/Meeting notes.txt", 2100);
    for (const auto& [family, height, name] :
         {std::tuple{fnd::DeviceFamily::iPad, 1024, "picker-ipad.png"},
          std::tuple{fnd::DeviceFamily::iPhone, 568, "picker-iphone.png"}}) {
        quit();
        // A new picker is made for each device before launch.
        picker = std::make_unique<PasteViewController>();
        useDevice(family, height);
        launch();
        present();
        TestClock::advance(1);
        EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/" + name));
    }
    // Part of the password is typed into the gate so the capture shows the secure field in use.
    storeSecret("privateAccessPassword", "s3cret");
    tapFolder("Private");
    UiDriver::typeInAlert("s3c");
    TestClock::advance(1);
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/picker-iphone-private.png"));
}

TEST_F(PasteViewTest, PrivateFolderStaysClosedWhenItsPasswordCannotBeRead) {
    storeSecret("privateAccessPassword", "s3cret");
    // With the store unavailable, even the right password cannot be checked, so the gate says so
    // and stays closed. It opens once the store is back.
    credentials->unavailable = true;
    present();
    tapFolder("Private");
    UiDriver::typeInAlert("s3cret");
    UiDriver::tapAlert(1);
    EXPECT_EQ(top(), picker.get()) << "nothing is listed";
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_TRUE(UiDriver::alert()->message().contains("cannot be checked"))
        << UiDriver::alert()->message().toStdString();
    UiDriver::tapAlert(0);

    credentials->unavailable = false;
    tapFolder("Private");
    UiDriver::typeInAlert("s3cret");
    UiDriver::tapAlert(1);
    EXPECT_EQ(top()->title(), "Private");
}
