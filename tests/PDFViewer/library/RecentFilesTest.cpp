/*
 * Tests for the recent-files screen and for the path rerooting it relies on. Each test puts a path
 * list on the app delegate, opens Recents by tapping its row in the root folder list, and then
 * checks the rows, the header, or what a tapped row opens. The cases cover an empty list and
 * clearing it, entries saved under an older Documents location, missing and damaged files, paging
 * through images in the image viewer or the previewer, and a locked private folder. The last test
 * captures screenshots on each shot device.
 */
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "library/RecentFileViewController.h"
#include "pdf/PdfViewDocument.h"
#include "pdf/PdfViewScreen.h"
#include "preview/QLPreviewController.h"
#include "shared/PdfPasswordBox.h"
#include "shared/RecentPath.h"
#include "support/AppHarness.h"
#include "support/PdfFixtures.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "viewers/ImageViewController.h"
#include "widgets/ToastCenter.h"

#include <QDir>

using fnd::Paths;

namespace {

class RecentFilesTest : public AppTest {
  protected:
    // Every test starts from a launched app, and every path the tests create or store is built on
    // the cached documents folder.
    void SetUp() override {
        AppTest::SetUp();
        launch();
        docs = Paths::documents();
    }
    // Stores the list as an earlier run would have, then opens the screen from the main list.
    RecentFileViewController& openRecents(const QStringList& stored) {
        delegate->arrRecentFile = stored;
        delegate->synchronizeArray();
        // The lookup returns -1 when the root list has no Recents entry. EXPECT_GE only records
        // that failure, so the tap below still runs.
        const int row = rootFolderRow("Recents");
        EXPECT_GE(row, 0);
        UiDriver::tapRow(*rootList().table(), {0, row});
        // The tap is expected to push the Recents screen, and qobject_cast gives null for any
        // other top screen.
        auto* screen = qobject_cast<RecentFileViewController*>(nav().topViewController());
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    // Linear search by exact filename over the root list's folder entries. The first match wins,
    // and -1 means none.
    int rootFolderRow(const QString& name) const {
        for (int i = 0; i < rootList().folderEntries().size(); ++i)
            if (rootList().folderEntries()[i].filename == name)
                return i;
        return -1;
    }
    static QStringList names(RecentFileViewController& r) { return shownNames(*r.tblRecentFile); }
    // Reads the first QLabel in the header of section 0. An empty string comes back both when
    // there is no header and when it has no label, so the tests use "" to mean that no count is
    // shown.
    static QString headerText(RecentFileViewController& r) {
        QWidget* header = r.tblRecentFile->headerViewForSection(0);
        if (!header)
            return {};
        const auto labels = header->findChildren<QLabel*>();
        return labels.isEmpty() ? QString() : labels.first()->text();
    }

    QString docs;
};

TEST_F(RecentFilesTest, RerootingTakesThePartAfterDocuments) {
    // Both plan.txt files exist, so the rows show which candidate wins. Rerooting tries the part
    // after the first Documents marker first and takes it if that file exists.
    // "/var/old/ABC-123/Documents/Work/Documents/plan.txt" gives Work/Documents/plan.txt, which
    // exists. For the old home, apps/pagewick/Documents/plan.txt does not exist, so the part after
    // the last marker, plan.txt, is used. When no candidate exists, as with gone.pdf, the part
    // after the last marker is still returned. Paths with no marker, or that climb out with "..",
    // give an empty string.
    makeFile(docs + "/Work/Documents/plan.txt");
    makeFile(docs + "/plan.txt");
    makeFile(docs + "/a.pdf");
    const struct {
        QString stored;
        QString rerooted;
    } rows[] = {
        {docs + "/a.pdf", docs + "/a.pdf"},
        {"/var/old/ABC-123/Documents/a.pdf", docs + "/a.pdf"},
        {"/var/old/ABC-123/Documents/Work/Documents/plan.txt", docs + "/Work/Documents/plan.txt"},
        // An old home that itself lay below a Documents folder.
        {"/home/me/Documents/apps/pagewick/Documents/plan.txt", docs + "/plan.txt"},
        {"/var/old/Documents/gone.pdf", docs + "/gone.pdf"},
        {"/var/old/Documents/x/Documents/gone.pdf", docs + "/gone.pdf"},
        {"/no/marker/a.pdf", ""},
        {"/var/old/Documents/../../etc/passwd", ""},
        {docs + "/../outside.txt", ""},
    };
    for (const auto& r : rows) {
        // Tags any failing expectation with the stored path of that row.
        SCOPED_TRACE(r.stored.toStdString());
        EXPECT_EQ(RecentPath::reroot(r.stored), r.rerooted);
    }
}

TEST_F(RecentFilesTest, HeaderRowsAndClearing) {
    RecentFileViewController& empty = openRecents({});
    EXPECT_EQ(empty.title(), fnd::Localized::string("Recent_bartitle"));
    ASSERT_NE(empty.navigationItem().rightBarButtonItem(), nullptr);
    EXPECT_EQ(empty.navigationItem().rightBarButtonItem()->title(),
              fnd::Localized::string("Recent_btnClear"));
    EXPECT_TRUE(names(empty).isEmpty());
    // An empty list shows no count in the header.
    EXPECT_EQ(headerText(empty), "");
    EXPECT_FALSE(nav().isNavigationBarHidden());
    EXPECT_TRUE(nav().isToolbarHidden());
    // Back to the root list, so that openRecents can tap Recents again.
    nav().popToRootViewControllerAnimated(false);

    QStringList stored;
    // Each file is 3000 bytes. Row 0 must read "Size:3 KB", so the size is rounded rather than
    // truncated (3000 / 1024 ≈ 2.93 shows as 3).
    for (int i = 0; i < 10; ++i)
        stored << makeFile(docs + QStringLiteral("/file %1.txt").arg(i), 3000);
    RecentFileViewController& full = openRecents(stored);
    EXPECT_EQ(names(full).size(), 10);
    // The header shows the entry count in square brackets.
    EXPECT_EQ(headerText(full), "[10]");
    EXPECT_TRUE(UiDriver::rows(*full.tblRecentFile).value(0).endsWith(" | Size:3 KB >"));

    ASSERT_TRUE(driver().tapBarButton(fnd::Localized::string("Recent_btnClear")));
    EXPECT_TRUE(names(full).isEmpty());
    EXPECT_EQ(headerText(full), "");
    EXPECT_TRUE(delegate->arrRecentFile.isEmpty());
    // The store is reset before it is read, so this checks what clearing saved. The RecentArray
    // key is expected to remain, holding an empty list rather than being removed.
    fnd::SettingsStore::resetStandard();
    EXPECT_TRUE(fnd::SettingsStore::standard().stringListForKey("RecentArray").isEmpty());
    EXPECT_TRUE(fnd::SettingsStore::standard().contains("RecentArray"));
}

TEST_F(RecentFilesTest, EntriesFromAMovedHomeOpenFromTheCurrentLibrary) {
    ASSERT_TRUE(PdfFixtures::writeNumberedPdf(docs + "/Manuals/guide.pdf", 3));
    RecentFileViewController& r =
        openRecents({"/var/mobile/Applications/OLD-ID/Documents/Manuals/guide.pdf"});
    const QString row = UiDriver::rows(*r.tblRecentFile).value(0);
    EXPECT_TRUE(row.startsWith("Manuals/guide.pdf | Modified:")) << row.toStdString();
    UiDriver::tapRow(*r.tblRecentFile, {0, 0});
    auto* viewer = qobject_cast<pdf::PdfViewScreen*>(driver().topScreen());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->document()->path(), docs + "/Manuals/guide.pdf");
    // The screen keeps the rerooted path it opened, while the stored entry stays in its old form.
    EXPECT_EQ(r.strpath, docs + "/Manuals/guide.pdf");
    EXPECT_EQ(delegate->arrRecentFile,
              QStringList({"/var/mobile/Applications/OLD-ID/Documents/Manuals/guide.pdf"}))
        << "opening leaves the list as it was";
}

TEST_F(RecentFilesTest, AMissingFileShowsNoDateAndGetsANotice) {
    makeFile(docs + "/here.txt", 10);
    // "/odd/entry.txt" has no Documents marker, so it cannot be rerooted and is handled like a
    // missing file.
    RecentFileViewController& r = openRecents({docs + "/gone.pdf", docs + "/here.txt", "/odd/entry.txt"});
    const QStringList rows = UiDriver::rows(*r.tblRecentFile);
    // Missing entries show no Modified field and a size of 0 KB.
    EXPECT_EQ(rows.value(0), "gone.pdf | Size:0 KB >");
    EXPECT_EQ(rows.value(2), "entry.txt | Size:0 KB >");
    for (int row : {0, 2}) {
        SCOPED_TRACE(row);
        // The toast is reset before each tap, so the check sees only the notice from that tap.
        widgets::ToastCenter::shared().reset();
        UiDriver::tapRow(*r.tblRecentFile, {0, row});
        EXPECT_EQ(nav().topViewController(), &r);
        EXPECT_EQ(r.encryptView, nullptr);
        EXPECT_EQ(widgets::ToastCenter::shared().showing(), fnd::Localized::string("file_not_found"));
    }
}

TEST_F(RecentFilesTest, ADamagedPdfIsToldAsSuchNotAskedForAPassword) {
    // A file with a .pdf name but non-PDF bytes must raise the damaged-PDF alert and not the
    // password view.
    RecentFileViewController& r =
        openRecents({makeFile(docs + "/broken.pdf", QByteArray("not a PDF at all"))});
    UiDriver::tapRow(*r.tblRecentFile, {0, 0});
    EXPECT_EQ(r.encryptView, nullptr);
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), fnd::Localized::string("pdf_damaged_title"));
    EXPECT_EQ(nav().topViewController(), &r);
}

TEST_F(RecentFilesTest, ImagesOpenInTheViewerOverTheListsImages) {
    QStringList stored;
    for (const char* name : {"one.png", "notes.txt", "two.jpg", "Photo.JPG", "three.jpeg"})
        stored << makeFile(docs + "/Album/" + name, 10);
    RecentFileViewController& r = openRecents(stored);
    // The image list is the stored order with notes.txt dropped, so row 4 (three.jpeg) is index 3
    // in it.
    const QStringList images = {stored[0], stored[2], stored[3], stored[4]};

    UiDriver::tapRow(*r.tblRecentFile, {0, 4});
    auto* viewer = qobject_cast<ImageViewController*>(nav().topViewController());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->arrImgCount, images);
    EXPECT_EQ(viewer->imgTag, 3);
    backTo(r);

    // An upper-case extension is in the viewer's list but opens in the previewer.
    UiDriver::tapRow(*r.tblRecentFile, {0, 3});
    preview::QLPreviewController* p = previewer();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(UiDriver::previewItems(*p), stored);
    EXPECT_EQ(p->currentPreviewItemIndex(), 3);
    // Opening entries does not reorder the recents list.
    EXPECT_EQ(delegate->arrRecentFile, stored);
}

TEST_F(RecentFilesTest, ALockedPrivateFolderIsRefusedAndNeverPagedInto) {
    const QStringList stored = {makeFile(docs + "/a.png", 10), makeFile(docs + "/.Private/b.png", 10),
                                makeFile(docs + "/c.png", 10), makeFile(docs + "/.Private/d.txt", 10),
                                makeFile(docs + "/e.txt", 10)};
    RecentFileViewController& r = openRecents(stored);
    // Rows show paths relative to the library, with the leading dot of .Private dropped.
    EXPECT_EQ(names(r), QStringList({"a.png", "Private/b.png", "c.png", "Private/d.txt", "e.txt"}));
    // The lock is set after the screen opens, so the check happens when a row is tapped, not when
    // the list is built.
    delegate->isFolderLocked = true;

    UiDriver::tapRow(*r.tblRecentFile, {0, 1});
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), fnd::Localized::string("search_private_alert_title"));
    EXPECT_EQ(nav().topViewController(), &r);
    UiDriver::tapAlert(0);

    // With the lock on, the viewer pages only through the public images a.png and c.png, so c.png
    // is index 1.
    UiDriver::tapRow(*r.tblRecentFile, {0, 2});
    auto* viewer = qobject_cast<ImageViewController*>(nav().topViewController());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->arrImgCount, QStringList({stored[0], stored[2]}));
    EXPECT_EQ(viewer->imgTag, 1);
    backTo(r);

    UiDriver::tapRow(*r.tblRecentFile, {0, 4});
    preview::QLPreviewController* p = previewer();
    ASSERT_NE(p, nullptr);
    // The previewer drops both private entries: a, c and e remain, so e.txt is index 2.
    EXPECT_EQ(UiDriver::previewItems(*p), QStringList({stored[0], stored[2], stored[4]}));
    EXPECT_EQ(p->currentPreviewItemIndex(), 2);
    // A single tap on the previewer hides the navigation bar, and returning to the list shows it
    // again.
    r.singleTap->tap({5, 5});
    EXPECT_TRUE(nav().isNavigationBarHidden());
    backTo(r);
    EXPECT_FALSE(nav().isNavigationBarHidden());

    // Unlocked, the viewers page through every entry.
    delegate->isFolderLocked = false;
    UiDriver::tapRow(*r.tblRecentFile, {0, 2});
    viewer = qobject_cast<ImageViewController*>(nav().topViewController());
    ASSERT_NE(viewer, nullptr);
    // With the lock off, b.png is back in the image list and c.png moves to index 2.
    EXPECT_EQ(viewer->arrImgCount, QStringList({stored[0], stored[1], stored[2]}));
    EXPECT_EQ(viewer->imgTag, 2);
}

} // namespace

namespace {

TEST_F(RecentFilesTest, Screenshots) {
    // Old notes.txt is stored but never created, so the shots include a missing entry.
    const QStringList stored = {makeFile(docs + "/Invoices/2025-01 invoice.pdf", 120000),
                                makeFile(docs + "/Holiday photos/beach day.jpg", 2400000),
                                makeFile(docs + "/.Private/diary.txt", 800), docs + "/Old notes.txt",
                                makeFile(docs + "/Quarterly report.docx", 56000)};
    for (const ShotDevice& device : shotDevices()) {
        // The app is relaunched on each device so that every shot starts from a fresh screen.
        relaunchOn(device);
        openRecents(stored);
        shootBothOrientations("recents-" + device.name);
    }
}

} // namespace
