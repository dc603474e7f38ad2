/*
 * Checks the library list's copy, move, rename, delete and new-folder work, driven the way the app
 * drives it. The delegate's shared fields (arrCopyPathWithName, DocumentType, strFullPath,
 * strChangeName) hold the request. A NotificationCenter post such as PASTEDATA or ADDFOLDER sets
 * it off, and isSuccuessFullyCopied, the pending list and any alert carry the answer back. Stacked
 * lists can each receive a post, so tests check that only one acts. Other checks follow the
 * recent-file list and each PDF's state plist, which are dropped when a file moves, is renamed or
 * is deleted, and the special folders, which are never moved, replaced or deleted.
 */
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "shared/AddNewFolderViewController.h"
#include "shared/PasteViewController.h"
#include "support/AppHarness.h"
#include "support/FileSizeLimit.h"
#include "support/LibraryListTest.h"
#include "ui/GestureRecognizer.h"
#include "ui/NavigationController.h"

#include <QDir>
#include <sys/stat.h>

using fnd::FileOps;
using fnd::Paths;

class FileOperationsTest : public LibraryListTest {
  protected:
    // What the picker does on "paste here": NO, post, read the answer.
    bool paste(const QStringList& sources, const QString& destination, bool move) {
        // The pending list doubles as the result: it is emptied on success, stays on a refusal,
        // and after a partial failure keeps only what was not done.
        delegate->arrCopyPathWithName = sources;
        delegate->DocumentType = move ? 1 : 0;
        delegate->isSuccuessFullyCopied = false;
        // The post is handled before it returns, so the success flag can be read at once.
        fnd::NotificationCenter::defaultCenter().post("PASTEDATA", destination);
        return delegate->isSuccuessFullyCopied;
    }
    QString alertText() const {
        auto* a = UiDriver::alert();
        // Title and message are joined so a check can match text in either.
        return a ? a->title() + " / " + a->message() : QString();
    }
    static QStringList leftovers(const QString& folder) {
        // Items with the .pagewick- prefix, hidden ones included; a paste, whether it succeeds or
        // fails, must leave none in the destination.
        return QDir(folder).entryList({".pagewick-*"}, QDir::AllEntries | QDir::Hidden);
    }
    QString statePlist(const QString& stem) const {
        // A PDF's state file is keyed by the file's stem alone, in the application support folder.
        return Paths::applicationSupport() + "/" + stem + ".plist";
    }
    void rememberPdf(const QString& path) {
        // Each remembered PDF has a state file and a recent-list entry, so a test can tell when a
        // move, rename or delete forgets them.
        makeFile(path, QByteArray("%PDF"));
        makeFile(statePlist(FileOps::deletingPathExtension(FileOps::lastPathComponent(path))),
                 QByteArray("state"));
        delegate->addRecentFileinArray(path);
    }
    QStringList storedRecent() const {
        // The recent list as saved under RecentArray, apart from the delegate's in-memory copy.
        return fnd::SettingsStore::standard().stringListForKey("RecentArray");
    }
    void pushList(const QString& folder) {
        // Pushed without animation, so the new list is on top at once.
        auto next = std::make_unique<MTViewController>();
        next->setCurrentPath(folder);
        nav().pushViewController(std::move(next), false);
    }
};

TEST_F(FileOperationsTest, PasteIsRefusedWhereItWouldLandInItsOwnPlaceOrDestroyItsSource) {
    struct Case {
        const char* what;
        QString source, destination;
        bool move;
        QString expectedKey; // empty: done
    };
    makeFile(docs + "/A/x.txt", 3);
    makeFile(docs + "/A/B/A/keep.txt", QByteArray("keep"));
    makeFile(docs + "/Photos/p.jpg", 5);
    makeFolder(docs + "/Photos 1");
    makeFolder(docs + "/Backup 2");
    makeFile(docs + "/Loose/f.txt", 1);
    // Cases run in order on one tree. A trailing slash or dot still means the same folder. A
    // source cannot go into itself or below itself. Moving A/B/A up into docs is refused because
    // docs/A, which holds it, would be hit. Photos 1 only shares a prefix with Photos, and Backup
    // 2 is an ordinary folder.
    const QList<Case> cases = {
        {"same folder", docs + "/A/x.txt", docs + "/A", false, "paste_pasteAlertSamePath_message"},
        {"same folder, trailing slash", docs + "/A/x.txt", docs + "/A/", false,
         "paste_pasteAlertSamePath_message"},
        {"same folder, trailing dot", docs + "/A/x.txt", docs + "/A/.", true,
         "paste_pasteAlertSamePath_message"},
        {"into its own sub-folder", docs + "/A", docs + "/A/B", true, "paste_pasteAlertSameFolder_message"},
        {"into itself", docs + "/A", docs + "/A", true, "paste_pasteAlertSameFolder_message"},
        {"over the folder that holds it", docs + "/A/B/A", docs, true, "paste_pasteAlertSameFolder_message"},
        {"sibling with a common prefix", docs + "/Photos", docs + "/Photos 1", true, {}},
        {"a folder named like Backup is ordinary", docs + "/Loose", docs + "/Backup 2", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool ok = paste({c.source}, c.destination, c.move);
        if (c.expectedKey.isEmpty()) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(UiDriver::alert(), nullptr);
            EXPECT_TRUE(delegate->arrCopyPathWithName.isEmpty());
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(alertText().contains(fnd::Localized::string(c.expectedKey)))
                << alertText().toStdString();
            EXPECT_EQ(delegate->arrCopyPathWithName, QStringList({c.source})) << "the pending list stays";
            UiDriver::tapAlert(0);
        }
    }
    EXPECT_EQ(readFile(docs + "/A/B/A/keep.txt"), "keep") << "an ancestor collision deletes nothing";
    EXPECT_TRUE(QFileInfo::exists(docs + "/A/x.txt"));
    // The sibling move took place: Photos now sits inside Photos 1 and is gone from the root.
    EXPECT_TRUE(QFileInfo::exists(docs + "/Photos 1/Photos/p.jpg"));
    EXPECT_FALSE(QFileInfo::exists(docs + "/Photos"));
    EXPECT_TRUE(QFileInfo::exists(docs + "/Backup 2/Loose/f.txt"));
    EXPECT_TRUE(QFileInfo::exists(docs + "/Loose/f.txt")) << "a copy keeps its source";
}

TEST_F(FileOperationsTest, ReplacingSwapsInTheNewItemWithoutAsking) {
    makeFile(docs + "/src/report.txt", QByteArray("new"));
    makeFile(docs + "/dst/report.txt", QByteArray("old"));
    makeFile(docs + "/src/Folder/new.txt", QByteArray("n"));
    makeFile(docs + "/dst/Folder/old.txt", QByteArray("o"));
    makeFile(docs + "/src/Thing", QByteArray("a file"));
    makeFile(docs + "/dst/Thing/inside.txt", QByteArray("i"));

    // A copy over an existing file replaces it without a prompt and keeps the source.
    EXPECT_TRUE(paste({docs + "/src/report.txt"}, docs + "/dst", false));
    EXPECT_EQ(readFile(docs + "/dst/report.txt"), "new");
    EXPECT_EQ(readFile(docs + "/src/report.txt"), "new");

    // Replacing swaps the whole item: a folder over a folder drops the old contents rather than
    // merging, and a file can replace a folder of the same name.
    EXPECT_TRUE(paste({docs + "/src/Folder", docs + "/src/Thing"}, docs + "/dst", true));
    EXPECT_TRUE(QFileInfo::exists(docs + "/dst/Folder/new.txt"));
    EXPECT_FALSE(QFileInfo::exists(docs + "/dst/Folder/old.txt")) << "folder over folder replaces it";
    EXPECT_EQ(readFile(docs + "/dst/Thing"), "a file");
    EXPECT_FALSE(QFileInfo::exists(docs + "/src/Folder"));
    EXPECT_EQ(leftovers(docs + "/dst"), QStringList());
    EXPECT_EQ(UiDriver::alert(), nullptr);
}

TEST_F(FileOperationsTest, FailuresMidWayKeepTheOldItemAndAreNamedInOneAlert) {
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        const QString src = docs + (move ? "/m" : "/c"), dst = docs + (move ? "/m-dst" : "/c-dst");
        rememberPdf(src + "/first.pdf");
        // With the 64 KiB limit below, this 512 KiB file fails while the small files go through.
        makeFile(src + "/big.bin", 512 * 1024);
        makeFile(dst + "/big.bin", QByteArray("old"));
        makeFile(src + "/last.txt", QByteArray("last"));
        // vanished.txt is never made, so it fails as missing; last.txt comes after both failures.
        const QStringList sources = {src + "/first.pdf", src + "/big.bin", src + "/vanished.txt",
                                     src + "/last.txt"};
        bool ok = true;
        {
            // A move within one file system writes nothing; across file systems it copies.
            FileSizeLimit limit(64 * 1024);
            FileOps::setForceCrossDevice(move);
            ok = paste(sources, dst, move);
            FileOps::setForceCrossDevice(false);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(delegate->arrCopyPathWithName, QStringList({src + "/big.bin", src + "/vanished.txt"}))
            << "only what was not done waits for another try";
        EXPECT_EQ(UiDriver::alerts().size(), 1);
        EXPECT_TRUE(alertText().contains("big.bin: ")) << alertText().toStdString();
        EXPECT_TRUE(alertText().contains("File too large")) << "the reason, with the name";
        EXPECT_TRUE(alertText().contains("vanished.txt: It no longer exists."));
        EXPECT_FALSE(alertText().contains("last.txt"));
        if (move) {
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window, QDir::currentPath() + "/screenshots/fileops-not-done-reasons.png"));
        }
        UiDriver::tapAlert(0);
        EXPECT_EQ(readFile(dst + "/big.bin"), "old") << "a failed replacement keeps the old item";
        EXPECT_TRUE(QFileInfo::exists(src + "/big.bin")) << "a failed move keeps its source";
        EXPECT_TRUE(QFileInfo::exists(dst + "/first.pdf"));
        EXPECT_EQ(readFile(dst + "/last.txt"), "last") << "the loop goes on after a failure";
        EXPECT_EQ(leftovers(dst), QStringList());
        // Only what really moved is forgotten.
        EXPECT_EQ(delegate->arrRecentFile.contains(src + "/first.pdf"), !move);
        EXPECT_EQ(QFileInfo::exists(statePlist("first")), !move);

        // The retry, with room again, pastes what was left and succeeds.
        makeFile(src + "/vanished.txt", QByteArray("back"));
        delegate->isSuccuessFullyCopied = false;
        fnd::NotificationCenter::defaultCenter().post("PASTEDATA", dst);
        EXPECT_TRUE(delegate->isSuccuessFullyCopied);
        EXPECT_EQ(UiDriver::alert(), nullptr) << alertText().toStdString();
        EXPECT_TRUE(delegate->arrCopyPathWithName.isEmpty());
        EXPECT_EQ(readFile(dst + "/big.bin").size(), 512 * 1024);
        EXPECT_EQ(readFile(dst + "/vanished.txt"), "back");
        // Now a move removes its source and a copy leaves it.
        EXPECT_EQ(QFileInfo::exists(src + "/big.bin"), !move);
    }
}

TEST_F(FileOperationsTest, APipeInAFolderFailsItsCopyInsteadOfHanging) {
    makeFile(docs + "/Odd/plain.txt", 1);
    // Reading a named pipe with no writer would block, so the copy must fail instead; Target stays
    // empty, so plain.txt is not kept either.
    ASSERT_EQ(mkfifo(QFile::encodeName(docs + "/Odd/pipe").constData(), 0600), 0);
    makeFolder(docs + "/Target");
    EXPECT_FALSE(paste({docs + "/Odd"}, docs + "/Target", false));
    EXPECT_TRUE(alertText().contains("Odd"));
    EXPECT_EQ(QDir(docs + "/Target").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(FileOperationsTest, BackupTakesFilesOnlyAndASkippedFolderKeepsItsState) {
    makeFolder(docs + "/Backup");
    makeFile(docs + "/note.txt", QByteArray("n"));
    rememberPdf(docs + "/Stays/inner.pdf");
    // Backup takes files only: note.txt moves, the folder Stays is skipped without counting as a
    // failure, and its PDF keeps its recent entry and state.
    EXPECT_TRUE(paste({docs + "/note.txt", docs + "/Stays"}, docs + "/Backup", true))
        << "a skipped folder is no failure";
    EXPECT_TRUE(QFileInfo::exists(docs + "/Backup/note.txt"));
    EXPECT_FALSE(QFileInfo::exists(docs + "/Backup/Stays"));
    EXPECT_TRUE(QFileInfo::exists(docs + "/Stays/inner.pdf"));
    EXPECT_TRUE(delegate->arrRecentFile.contains(docs + "/Stays/inner.pdf"));
    EXPECT_TRUE(QFileInfo::exists(statePlist("inner")));

    // The special folders themselves never move and are never replaced.
    makeFile(docs + "/Sub/Recents", QByteArray("a file named Recents"));
    // .Private may not move, and copying a file named Recents into the root would replace the
    // Recents folder; both are refused with an alert.
    EXPECT_FALSE(paste({docs + "/.Private"}, docs + "/Sub", true));
    UiDriver::tapAlert(0);
    EXPECT_FALSE(paste({docs + "/Sub/Recents"}, docs, false));
    UiDriver::tapAlert(0);
    EXPECT_TRUE(FileOps::isDirectory(Paths::recents()));
    EXPECT_TRUE(FileOps::isDirectory(Paths::privateFolder()));
}

TEST_F(FileOperationsTest, MovingARecentPdfForgetsItAndItsStateAndStoresTheList) {
    rememberPdf(docs + "/Read/book.pdf");
    rememberPdf(docs + "/Read/Deep/chapter.pdf");
    makeFolder(docs + "/Shelf");
    // Both the moved PDF and one nested in the moved folder are dropped from memory and storage,
    // and their state files deleted.
    EXPECT_TRUE(paste({docs + "/Read/book.pdf", docs + "/Read/Deep"}, docs + "/Shelf", true));
    EXPECT_TRUE(delegate->arrRecentFile.isEmpty());
    EXPECT_TRUE(storedRecent().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(statePlist("book")));
    EXPECT_FALSE(QFileInfo::exists(statePlist("chapter")));
    EXPECT_TRUE(QFileInfo::exists(docs + "/Shelf/Deep/chapter.pdf"));
}

TEST_F(FileOperationsTest, RenameKeepsTheExtensionAndTheRecentListFollows) {
    struct Case {
        const char* what;
        QString oldName, newName;
        bool crossDevice;
        bool done;
    };
    rememberPdf(docs + "/Report.pdf");
    rememberPdf(docs + "/Old/inside.pdf");
    rememberPdf(docs + "/Plan.pdf");
    makeFile(docs + "/Taken.pdf", QByteArray("other"));
    // Cases run in order: Summary.pdf exists only because the first case made it, and renaming it
    // onto Taken.pdf must fail without touching Taken.pdf.
    const QList<Case> cases = {
        {"file", "Report.pdf", "Summary.pdf", false, true},
        {"folder", "Old", "New", false, true},
        {"across file systems", "Plan.pdf", "Plan B.pdf", true, true},
        {"onto an existing name", "Summary.pdf", "Taken.pdf", false, false},
        {"the private folder", ".Private", "Open", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list().setSelection({c.oldName});
        // RenameTheDocuMentType sets up the prompt through the delegate; the test pops it and
        // calls renameTheFileWithPath as the prompt's answer.
        list().RenameTheDocuMentType();
        ASSERT_NE(qobject_cast<AddNewFolderViewController*>(nav().topViewController()), nullptr);
        EXPECT_EQ(delegate->FolderType, 1);
        EXPECT_EQ(delegate->strChangeName, c.oldName);
        EXPECT_EQ(delegate->strFullPath, docs);
        nav().popViewControllerAnimated(false);
        // Across file systems the rename copies rather than renames in place, and it must end the
        // same way.
        FileOps::setForceCrossDevice(c.crossDevice);
        list().renameTheFileWithPath(c.newName);
        FileOps::setForceCrossDevice(false);
        // Done means the new name exists and the old one is gone; an alert appears exactly when it
        // is not done.
        EXPECT_EQ(FileOps::exists(docs + "/" + c.newName) && !FileOps::exists(docs + "/" + c.oldName),
                  c.done);
        EXPECT_EQ(UiDriver::alert() != nullptr, !c.done);
        if (!c.done) {
            UiDriver::tapAlert(0);
            EXPECT_TRUE(FileOps::exists(docs + "/" + c.oldName));
        }
    }
    EXPECT_EQ(readFile(docs + "/Taken.pdf"), "other");
    // Renamed PDFs, including one inside the renamed folder, are dropped from the recent list and
    // lose their state files.
    EXPECT_TRUE(delegate->arrRecentFile.isEmpty()) << delegate->arrRecentFile.join(", ").toStdString();
    EXPECT_TRUE(storedRecent().isEmpty());
    for (const char* stem : {"Report", "inside", "Plan"})
        EXPECT_FALSE(QFileInfo::exists(statePlist(stem))) << stem;
    EXPECT_TRUE(QFileInfo::exists(docs + "/New/inside.pdf"));
}

TEST_F(FileOperationsTest, DeletingASelectionInEditModeLeavesEditModeAndForgetsNestedEntries) {
    makeFile(docs + "/gone.txt", 1);
    rememberPdf(docs + "/Old Folder/deep/a.pdf");
    rememberPdf(docs + "/kept.pdf");
    list().getAlltheFilesAndFolderFromDirectory();
    list().Editing();
    auto* table = list().table();
    // Row of a name in a section, or -1 when it is gone; section 0 holds folders and section 1
    // files.
    const auto rowOf = [&](int section, const QString& name) {
        const QList<FileEntry>& rows = section == 0 ? list().folderEntries() : list().fileEntries();
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].filename == name)
                return ui::IndexPath{section, r};
        return ui::IndexPath{section, -1};
    };
    UiDriver::tapRow(*table, rowOf(1, "gone.txt"));
    UiDriver::tapRow(*table, rowOf(0, "Old Folder"));
    // Taps in edit mode select rows, and the selection keeps tap order.
    ASSERT_EQ(list().selection(), QStringList({"gone.txt", "Old Folder"}));

    list().DelateTheDocument();
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert(), list().removeAlert());
    // Button 1 confirms; the nested a.pdf is forgotten with its folder while kept.pdf stays.
    UiDriver::tapAlert(1);
    EXPECT_FALSE(QFileInfo::exists(docs + "/gone.txt"));
    EXPECT_FALSE(QFileInfo::exists(docs + "/Old Folder"));
    EXPECT_EQ(delegate->arrRecentFile, QStringList({docs + "/kept.pdf"}));
    EXPECT_EQ(storedRecent(), QStringList({docs + "/kept.pdf"}));
    EXPECT_FALSE(QFileInfo::exists(statePlist("a")));
    EXPECT_EQ(rowOf(1, "gone.txt").row, -1);
    // Leaving edit mode brings back the toolbar and hides the edit bar.
    EXPECT_FALSE(list().inEditMode());
    EXPECT_FALSE(delegate->normalMode);
    EXPECT_TRUE(list().listToolbar()->isVisible());
    EXPECT_FALSE(list().editBarView()->isVisible());

    // The panel comes back right after.
    const ui::IndexPath kept = rowOf(1, "kept.pdf");
    list().swipeRecognizers().first()->swipe(table->rectForRowAtIndexPath(kept).center(),
                                             ui::SwipeGestureRecognizer::Right);
    EXPECT_TRUE(list().isSwipeViewShowing());

    // "No" deletes nothing, and the special folders are never deleted.
    list().setSelection({"kept.pdf"});
    list().DelateTheDocument();
    UiDriver::tapAlert(0);
    EXPECT_TRUE(QFileInfo::exists(docs + "/kept.pdf"));
    // Confirming a delete of the special folders leaves both in place and names Recents in the
    // alert.
    list().setSelection({".Private", "Recents"});
    list().DelateTheDocument();
    UiDriver::tapAlert(1);
    EXPECT_TRUE(alertText().contains("Recents"));
    EXPECT_TRUE(FileOps::isDirectory(Paths::privateFolder()));
    EXPECT_TRUE(FileOps::isDirectory(Paths::recents()));
}

TEST_F(FileOperationsTest, NewFolderFromThePromptStaysInsideTheLibrary) {
    struct Case {
        QString name;
        QString created; // empty: refused
    };
    // A slash makes nested folders; a name that climbs out with .., goes into .Private, or is
    // empty is refused with an alert.
    const QList<Case> cases = {
        {"Reports", docs + "/Reports"},
        {"Year/Month", docs + "/Year/Month"},
        {"../Outside", {}},
        {".Private/Sneaky", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The toolbar button records the target folder in strFullPath; the prompt is popped and
        // ADDFOLDER carries the name it would send.
        list().ToolbarButton(MTViewController::NewFolder);
        nav().popViewControllerAnimated(false);
        fnd::NotificationCenter::defaultCenter().post("ADDFOLDER", c.name);
        EXPECT_TRUE(delegate->strFullPath.isEmpty()) << "the request is used up";
        if (c.created.isEmpty()) {
            EXPECT_NE(UiDriver::alert(), nullptr);
            UiDriver::tapAlert(0);
        } else {
            EXPECT_TRUE(FileOps::isDirectory(c.created));
            EXPECT_EQ(UiDriver::alert(), nullptr);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(docs).path() + "/Outside"));
    EXPECT_FALSE(QFileInfo::exists(Paths::privateFolder() + "/Sneaky"));
    fnd::NotificationCenter::defaultCenter().post("ADDFOLDER", "Later");
    EXPECT_FALSE(QFileInfo::exists(docs + "/Later")) << "a post without a request does nothing";
}

TEST_F(FileOperationsTest, OneListCarriesOutARequestWhileEveryListShowsTheResult) {
    makeFile(docs + "/A/B/file.txt", 1);
    pushList(docs + "/A");
    pushList(docs + "/A/B");
    ASSERT_EQ(nav().viewControllers().size(), 3u);

    // Only the list at strFullPath makes the folder, though three lists are stacked.
    delegate->strFullPath = docs + "/A/B";
    fnd::NotificationCenter::defaultCenter().post("ADDFOLDER", "X");
    EXPECT_EQ(QDir(docs + "/A/B").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"X"}));
    EXPECT_FALSE(QFileInfo::exists(docs + "/X"));
    EXPECT_FALSE(QFileInfo::exists(docs + "/A/X"));

    // Pasting into the source's own folder is refused, with a single alert.
    EXPECT_FALSE(paste({docs + "/A/B/file.txt"}, docs + "/A/B", false));
    EXPECT_EQ(UiDriver::alerts().size(), 1) << "a failed request is not retried by the other lists";
    UiDriver::tapAlert(0);

    // The copy into docs must happen once, and the root list, below the top, must show the new
    // file.
    EXPECT_TRUE(paste({docs + "/A/B/file.txt"}, docs, false));
    EXPECT_EQ(QDir(docs).entryList({"file*"}), QStringList({"file.txt"})) << "copied once";
    auto& root = *qobject_cast<MTViewController*>(nav().viewControllers().first());
    bool listed = false;
    for (const FileEntry& e : root.fileEntries())
        listed = listed || e.filename == "file.txt";
    EXPECT_TRUE(listed) << "the lists below show the result";
}

TEST_F(FileOperationsTest, CopyAndMovePresentTheKeptPickerWithTheSelection) {
    makeFile(docs + "/one.txt", 1);
    makeFolder(docs + "/Two");
    list().Editing();
    list().setSelection({"one.txt", "Two"});
    // Move records full source paths with DocumentType 1 and PasteFile 0, presents the kept paste
    // picker and ends table editing.
    list().BtnMoveClicked();
    EXPECT_EQ(delegate->DocumentType, 1);
    EXPECT_EQ(delegate->PasteFile, 0);
    EXPECT_EQ(delegate->arrCopyPathWithName, QStringList({docs + "/one.txt", docs + "/Two"}));
    EXPECT_EQ(driver().topScreen(), list().pastePicker());
    EXPECT_FALSE(list().table()->isEditing());

    // CHANGEVIEW swaps the edit bar back for the toolbar.
    fnd::NotificationCenter::defaultCenter().post("CHANGEVIEW");
    EXPECT_TRUE(list().editBarView()->isHidden());
    EXPECT_FALSE(list().listToolbar()->isHidden());
}

TEST_F(FileOperationsTest, AListThatIsGoneLeavesItsAlertsWithoutAnAnswer) {
    makeFile(docs + "/Sub/x.txt", 1);
    pushList(docs + "/Sub");
    MTViewController& sub = list();
    sub.setSelection({"x.txt"});
    sub.DelateTheDocument();
    // QPointer turns null if the alert is deleted along with the list.
    QPointer<ui::AlertView> question = sub.removeAlert();
    ASSERT_NE(question, nullptr);
    nav().popViewControllerAnimated(false);
    // Deferred deletes are run so the popped list is really gone before the checks.
    UiDriver::flushDeletes();
    EXPECT_TRUE(question.isNull() || !question->isVisible());
    EXPECT_EQ(UiDriver::alert(), nullptr);
    // With no answer given, the file stays.
    EXPECT_TRUE(QFileInfo::exists(docs + "/Sub/x.txt"));
}

TEST_F(FileOperationsTest, RenameDeleteAndNewFolderFailuresShowTheReasonWithTheName) {
    makeFile(docs + "/a.txt", 1);
    makeFile(docs + "/b.txt", 1);
    list().getAlltheFilesAndFolderFromDirectory();
    // Rename onto a name that appeared after the prompt checked it.
    delegate->strChangeName = "a.txt";
    delegate->strFullPath = docs;
    // strChangeName and strFullPath are set by hand, with no prompt, so the rename meets b.txt
    // already on disk.
    list().renameTheFileWithPath("b.txt");
    EXPECT_TRUE(alertText().contains("a.txt: An item named \"b.txt\" already exists."))
        << alertText().toStdString();
    UiDriver::tapAlert(0);
    // Delete of an item that went away meanwhile.
    list().setSelection({"gone.txt"});
    list().removeFile();
    // Each failure reads as the item's name, a colon, then the reason.
    EXPECT_TRUE(alertText().contains("gone.txt: \"gone.txt\" no longer exists."))
        << alertText().toStdString();
    UiDriver::tapAlert(0);
    // A new folder where a file stands.
    delegate->strFullPath = docs;
    list().addNewFolderToDocumentDirectory("a.txt");
    EXPECT_TRUE(alertText().contains("a.txt: An item named \"a.txt\" already exists."))
        << alertText().toStdString();
    UiDriver::tapAlert(0);
}

TEST_F(FileOperationsTest, DispatcherActsOnlyOnItsOwnAlertsAndButtons) {
    makeFile(docs + "/x.txt", 1);
    list().getAlltheFilesAndFolderFromDirectory();
    list().setSelection({"x.txt"});
    {
        // An alert the list did not create, with the list as its delegate, must be ignored even
        // for button 1; the scope destroys it before the real delete alert.
        ui::AlertView stranger("Other", "", &list(), "Ok", {"Yes"});
        list().alertViewDidDismissWithButtonIndex(&stranger, 1);
    }
    list().DelateTheDocument();
    // Button 0 is No, so x.txt stays.
    ASSERT_TRUE(UiDriver::tapAlert(0));
    EXPECT_TRUE(QFileInfo::exists(docs + "/x.txt"));
    list().DelateTheDocument();
    // The work runs once the alert is gone, not while it is still on screen.
    QPointer<ui::AlertView> shown = list().removeAlert();
    bool visibleDuringClick = true;
    // onClick runs during the tap, before the removal, so the file must still exist then.
    shown->onClick = [&](ui::AlertView*, int) { visibleDuringClick = QFileInfo::exists(docs + "/x.txt"); };
    ASSERT_TRUE(UiDriver::tapAlert(1));
    EXPECT_TRUE(visibleDuringClick) << "nothing removed on the click itself";
    EXPECT_FALSE(QFileInfo::exists(docs + "/x.txt"));

    // The import alert's first button closes what the list presents on a phone.
    quit();
    // Relaunched as an iPhone, where the import alert's first button closes what the list
    // presented.
    useDevice(fnd::DeviceFamily::iPhone, 568);
    launch();
    list().presentViewController(std::make_unique<ui::ViewController>(), false);
    list().alrtimaportImages = new ui::AlertView("Imported", "", &list(), "Ok", {"More"}, &list());
    // Button 1 of the import alert leaves the presented screen; button 0 closes it.
    list().alertViewDidDismissWithButtonIndex(list().alrtimaportImages, 1);
    EXPECT_EQ(driver().modalStack().size(), 1);
    list().alertViewDidDismissWithButtonIndex(list().alrtimaportImages, 0);
    EXPECT_TRUE(driver().modalStack().isEmpty());
}
