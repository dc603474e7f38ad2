/*
 * Tests for the library search screen, which opens from the first segment of the root list. SetUp
 * builds a fixed library: upper-case extensions, two zip names that differ only in case, a Trip
 * folder, a plain and a password-protected PDF under Manuals, and a file in .Private. It also
 * removes Getting Started.pdf. The helpers type text as a single edit, wait for the search it
 * starts, and read the row names. The tests cover the bar setup, matching and display, typing
 * while a search runs, a private folder locked before or after the search, where each result opens
 * and how it is recorded, a file deleted after the search, and screenshots.
 */
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/DocumentOpener.h"
#include "library/MTViewController.h"
#include "library/SeachDocumentDirectoryViewController.h"
#include "pdf/PdfViewDocument.h"
#include "pdf/PdfViewScreen.h"
#include "preview/QLPreviewController.h"
#include "shared/PdfPasswordBox.h"
#include "support/AppHarness.h"
#include "support/PdfFixtures.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/TextField.h"
#include "widgets/ToastCenter.h"

#include <QDir>

using fnd::Paths;

namespace {

class SearchTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        launch();
        docs = Paths::documents();
        // Getting Started.pdf is removed so it cannot show up in the exact result lists below.
        QFile::remove(docs + "/Getting Started.pdf");
        makeFile(docs + "/Report.PDF", 2048);
        makeFile(docs + "/Photos.zip", 10);
        makeFile(docs + "/Photos.ZIP", 10);
        makeFile(docs + "/Trip/beach.jpg", 10);
        makeFile(docs + "/Trip/Day one.txt", QByteArray("day one"));
        ASSERT_TRUE(PdfFixtures::writeNumberedPdf(docs + "/Manuals/plain.pdf", 2));
        const QString plain = docs + "/plain.tmp";
        ASSERT_TRUE(PdfFixtures::writeTextPdf(plain, {"Locked page"}));
        // The copy is encrypted with the user password "s3cret". The unencrypted temporary file is
        // then deleted so it never becomes a search result.
        ASSERT_TRUE(PdfFixtures::encrypt(plain, docs + "/Manuals/locked.pdf", "s3cret", "owner"));
        QFile::remove(plain);
        makeFile(docs + "/.Private/secret plan.txt", 10);
    }

    SeachDocumentDirectoryViewController& openSearch() {
        // Segment 0 of the root list is expected to push the search screen.
        rootList().segmentAction(0);
        auto* screen = qobject_cast<SeachDocumentDirectoryViewController*>(nav().topViewController());
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    // Types the text as one change and waits for the search it starts.
    void type(SeachDocumentDirectoryViewController& s, const QString& text) {
        // The field is cleared and the whole string inserted at once, so a single change starts a
        // single search, which the helper then waits for.
        s.searchBar->textField()->clear();
        s.searchBar->textField()->insertText(text);
        s.waitForSearch();
    }
    // The names shown, before the first " | ".
    static QStringList names(SeachDocumentDirectoryViewController& s) { return shownNames(*s.tblSearch); }
    // Returns -1 when the text is not among the shown names.
    int rowOf(SeachDocumentDirectoryViewController& s, const QString& shown) {
        return int(names(s).indexOf(shown));
    }
    void tap(SeachDocumentDirectoryViewController& s, const QString& shown) {
        const int row = rowOf(s, shown);
        ASSERT_GE(row, 0) << shown.toStdString();
        UiDriver::tapRow(*s.tblSearch, {0, row});
    }

    QString docs;
};

TEST_F(SearchTest, TheScreenHidesTheBarsAndShowsItsOwnSearchBar) {
    SeachDocumentDirectoryViewController& s = openSearch();
    EXPECT_TRUE(nav().isNavigationBarHidden());
    EXPECT_TRUE(nav().isToolbarHidden());
    ASSERT_NE(s.searchBar, nullptr);
    EXPECT_EQ(s.searchBar->placeholder(), fnd::Localized::string("placeholderText"));
    EXPECT_EQ(s.searchBar->barStyle(), ui::SearchBar::Style::BlackTranslucent);
    EXPECT_TRUE(s.searchBar->showsCancelButton());
    EXPECT_FALSE(s.searchBar->autocorrects());
    EXPECT_FALSE(s.searchBar->autocapitalizes());
    EXPECT_EQ(s.searchBar->text(), "");
    EXPECT_TRUE(s.arrNumberOffoundedFiles.isEmpty());

    // Searching with empty text still leaves Cancel enabled. Cancel pops back to the root list and
    // brings its navigation bar back.
    s.searchBar->pressSearch();
    EXPECT_TRUE(s.searchBar->cancelButton()->isEnabled());
    s.searchBar->cancelButton()->tap();
    EXPECT_EQ(nav().topViewController(), &rootList());
    EXPECT_FALSE(nav().isNavigationBarHidden());
}

TEST_F(SearchTest, FindsFilesByPathAndShowsThemRelativeToTheLibrary) {
    SeachDocumentDirectoryViewController& s = openSearch();
    const struct {
        QString text;
        QStringList shown;
    } rows[] = {
        {"PDF", {"Manuals/locked.pdf", "Manuals/plain.pdf", "Report.PDF"}},
        {"photos", {"Photos.ZIP"}},
        {"trip", {"Trip/Day one.txt", "Trip/beach.jpg"}},
        {"secret", {"Private/secret plan.txt"}},
        {"no such file", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        type(s, r.text);
        EXPECT_EQ(names(s), r.shown);
    }
    type(s, "report");
    const QString row = UiDriver::rows(*s.tblSearch).value(0);
    // A result row reads "name | Modified:... | Size:N KB >". Report.PDF is 2048 bytes, which
    // shows as 2 KB.
    EXPECT_TRUE(row.startsWith("Report.PDF | Modified:")) << row.toStdString();
    EXPECT_TRUE(row.endsWith(" | Size:2 KB >")) << row.toStdString();

    // Clearing the text empties the list at once.
    s.searchBar->textField()->clear();
    // Empty text stops the search and clears the rows without any wait.
    s.searchBar->setText("");
    EXPECT_FALSE(s.isSearching());
    EXPECT_TRUE(names(s).isEmpty());
}

TEST_F(SearchTest, TypingNeverWaitsAndOnlyTheLastTextShows) {
    SeachDocumentDirectoryViewController& s = openSearch();
    // Four separate inserts, each of which changes the text.
    for (const char* key : {"t", "r", "i", "p"})
        s.searchBar->textField()->insertText(key);
    // Typing returns before any scan finishes, so the list is still empty. Once the wait ends,
    // only the results for the final text "trip" remain.
    EXPECT_TRUE(s.isSearching()) << "the scan runs while the user types";
    EXPECT_TRUE(s.arrNumberOffoundedFiles.isEmpty());
    s.waitForSearch();
    EXPECT_EQ(names(s), QStringList({"Trip/Day one.txt", "Trip/beach.jpg"}));
}

TEST_F(SearchTest, ALockedPrivateFolderStaysOutOfTheResults) {
    // Storing a private-access password is what locks the folder. The main list reads the lock
    // when the search screen is cancelled back to it.
    storeSecret("privateAccessPassword", "pw");
    openSearch().searchBar->tapCancel(); // the main list reads the lock as it comes back
    // Finishes the pending deletion of the cancelled screen before a new one opens.
    UiDriver::flushDeletes();
    ASSERT_TRUE(delegate->isFolderLocked);
    SeachDocumentDirectoryViewController& s = openSearch();
    type(s, "secret");
    EXPECT_TRUE(names(s).isEmpty());
    // "t" matches many paths, and none of the results may be under Private.
    type(s, "t");
    EXPECT_FALSE(names(s).join(",").contains("Private"));
}

TEST_F(SearchTest, EachResultOpensWhereItBelongsAndIsRecorded) {
    enum class Opens { Previewer, PdfViewer, PasswordBox };
    SeachDocumentDirectoryViewController& s = openSearch();
    type(s, "p"); // every fixture file has a "p" in its path
    // The order of results here matches the row order, so a row index also indexes all.
    const QStringList all = s.arrNumberOffoundedFiles;
    const struct {
        QString shown;
        bool pdfViewerSetting;
        Opens opens;
    } cases[] = {
        {"Report.PDF", false, Opens::Previewer},        {"Trip/beach.jpg", false, Opens::Previewer},
        {"Manuals/plain.pdf", false, Opens::PdfViewer}, {"Manuals/locked.pdf", false, Opens::PasswordBox},
        {"Manuals/plain.pdf", true, Opens::Previewer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // With PDFVIEWER set, even a plain PDF opens in the previewer and not in the PDF viewer.
        fnd::SettingsStore::standard().setBool("PDFVIEWER", c.pdfViewerSetting);
        const int row = rowOf(s, c.shown);
        tap(s, c.shown);
        // Every opened result goes to the front of the recents list and becomes the screen's
        // strpath.
        EXPECT_EQ(delegate->arrRecentFile.value(0), all.value(row));
        EXPECT_EQ(s.strpath, all.value(row));
        switch (c.opens) {
        case Opens::Previewer: {
            preview::QLPreviewController* p = previewer();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(UiDriver::previewItems(*p), all) << "the previewer pages through every result";
            EXPECT_EQ(p->currentPreviewItemIndex(), row);
            // The search bar is removed while the previewer is shown, and a new one is made on
            // return.
            EXPECT_EQ(s.searchBar, nullptr) << "the search bar goes first";
            EXPECT_FALSE(nav().isNavigationBarHidden());
            // Single taps toggle the navigation bar: the first hides it and the second shows it
            // again.
            s.singleTap->tap({10, 10});
            EXPECT_TRUE(nav().isNavigationBarHidden());
            s.singleTap->tap({10, 10});
            EXPECT_FALSE(nav().isNavigationBarHidden());
            break;
        }
        case Opens::PdfViewer: {
            auto* viewer = qobject_cast<pdf::PdfViewScreen*>(driver().topScreen());
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(viewer->document()->path(), all.value(row));
            break;
        }
        case Opens::PasswordBox:
            ASSERT_NE(s.encryptView, nullptr);
            s.passwordTxtField->insertText("wrong");
            // A wrong password leaves the search screen on top. Only "s3cret" opens the PDF
            // viewer.
            s.documentOpener().checkPassword();
            EXPECT_EQ(driver().topScreen(), &s);
            s.passwordTxtField->clear();
            s.passwordTxtField->insertText("s3cret");
            s.documentOpener().checkPassword();
            ASSERT_NE(qobject_cast<pdf::PdfViewScreen*>(driver().topScreen()), nullptr);
            break;
        }
        backTo(s);
        // Back on the results: a fresh empty bar, the same results.
        EXPECT_TRUE(nav().isNavigationBarHidden());
        ASSERT_NE(s.searchBar, nullptr);
        EXPECT_EQ(s.searchBar->text(), "");
        EXPECT_EQ(s.arrNumberOffoundedFiles, all);
    }
}

TEST_F(SearchTest, ThePrivateFolderIsGuardedWhenItLocksAfterTheSearch) {
    SeachDocumentDirectoryViewController& s = openSearch();
    // "t" matches the private file too, which the lock below must now guard.
    type(s, "t"); // Trip/..., Private/secret plan.txt, Report.PDF
    const QStringList all = s.arrNumberOffoundedFiles;
    ASSERT_TRUE(names(s).contains("Private/secret plan.txt"));
    // The lock is set after the results were found, so the guard must act when a result is tapped.
    delegate->isFolderLocked = true;
    const QStringList recentBefore = delegate->arrRecentFile;

    tap(s, "Private/secret plan.txt");
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), fnd::Localized::string("search_private_alert_title"));
    EXPECT_EQ(UiDriver::alert()->message(), fnd::Localized::string("search_private_alert_message"));
    EXPECT_EQ(UiDriver::alert()->buttonTitles(), QStringList({"Ok"}));
    EXPECT_EQ(nav().topViewController(), &s);
    // A refused private result is not recorded in recents.
    EXPECT_EQ(delegate->arrRecentFile, recentBefore);
    UiDriver::tapAlert(0);

    // A public result's previewer never pages into the private folder.
    const QString tapped = "Trip/Day one.txt";
    tap(s, tapped);
    preview::QLPreviewController* p = previewer();
    ASSERT_NE(p, nullptr);
    const QStringList items = UiDriver::previewItems(*p);
    EXPECT_FALSE(items.join(",").contains("/.Private/"));
    // The private entry is the only one left out, so the previewer holds one item fewer than the
    // results, and its current index still points at the tapped file.
    EXPECT_EQ(items.size(), all.size() - 1);
    EXPECT_EQ(items.value(p->currentPreviewItemIndex()), docs + "/" + tapped);
}

TEST_F(SearchTest, AFileGoneSinceTheSearchGetsANotice) {
    SeachDocumentDirectoryViewController& s = openSearch();
    type(s, "day one");
    // The file is deleted after it was found, so it is still listed when tapped.
    QFile::remove(docs + "/Trip/Day one.txt");
    const QStringList recentBefore = delegate->arrRecentFile;
    tap(s, "Trip/Day one.txt");
    EXPECT_EQ(nav().topViewController(), &s);
    EXPECT_EQ(widgets::ToastCenter::shared().showing(), fnd::Localized::string("file_not_found"));
    // A file that fails to open is not recorded in recents.
    EXPECT_EQ(delegate->arrRecentFile, recentBefore);
}

} // namespace

namespace {

TEST_F(SearchTest, Screenshots) {
    makeFile(docs + "/Invoices/2025-01 invoice.pdf", 120000);
    makeFile(docs + "/Holiday photos/beach day.jpg", 2400000);
    makeFile(docs + "/Quarterly report.docx", 56000);
    for (const ShotDevice& device : shotDevices()) {
        relaunchOn(device);
        SeachDocumentDirectoryViewController& s = openSearch();
        // Advances the test clock before each capture.
        TestClock::advance(1);
        EXPECT_TRUE(UiDriver::screenshot(
            *delegate->window, QStringLiteral("%1/search-%2-empty.png").arg(screenshotDir(), device.name)));
        type(s, "o");
        shootBothOrientations("search-" + device.name);
        tap(s, "Manuals/locked.pdf");
        TestClock::advance(1);
        EXPECT_TRUE(UiDriver::screenshot(
            *delegate->window,
            QStringLiteral("%1/search-%2-password.png").arg(screenshotDir(), device.name)));
        // Pops the search screen so the next device starts from the root list.
        s.popView();
    }
}

} // namespace
