/*
 * Taps files and folders in a pushed library list and checks where each one leads: archive
 * questions, the image viewer, the PDF viewer, the locked-PDF password box or the previewer. It
 * also checks recent-file updates, folder rows, damaged PDFs and FIFOs. Each test makes its files
 * under a Documents subfolder, pushes a list for it with openFolder, and taps file rows in section
 * 1 through tapFile. backTo clears alerts, modals and pushed screens between cases, so the next
 * tap starts from the bare list. SetUp resets the toast record before launch, so toast counts
 * cover one test only.
 */
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/DocumentOpener.h"
#include "library/MTViewController.h"
#include "library/RecentFileViewController.h"
#include "pdf/PdfViewDocument.h"
#include "pdf/PdfViewScreen.h"
#include "pdf/PdfViewerWidget.h"
#include "preview/PreviewWidget.h"
#include "preview/QLPreviewController.h"
#include "settings/PrivateEnterPassWordViewController.h"
#include "shared/PdfPasswordBox.h"
#include "support/AppHarness.h"
#include "support/DisplayProbe.h"
#include "support/PdfFixtures.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "viewers/ImageViewController.h"

#include <QAction>
#include <QDir>
#include <QTest>
#include <sys/stat.h>

using fnd::Paths;

namespace {

const QString kLockedPassword = QStringLiteral("s3cret");
// A password with characters outside ASCII, used both to lock a file and as a wrong try.
const QString kWidePassword = QStringLiteral("Grüße✓");

class OpenDocumentTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        widgets::ToastCenter::shared().reset();
        launch();
    }

    // Pushes a list of Documents/<name>, made first.
    MTViewController& openFolder(const QString& name) {
        // The folder is made before the list is pushed, so its first listing already sees the
        // files.
        folder = makeFolder(Paths::documents() + "/" + name);
        auto next = std::make_unique<MTViewController>();
        next->setCurrentPath(folder);
        nav().pushViewController(std::move(next), false);
        return *topList();
    }
    // Searches the file entries only, the rows of section 1. It returns the index, or -1 when the
    // name is absent.
    int rowOf(const MTViewController& list, const QString& name) const {
        for (int i = 0; i < list.fileEntries().size(); ++i)
            if (list.fileEntries()[i].filename == name)
                return i;
        return -1;
    }
    void tapFile(MTViewController& list, const QString& name) {
        const int row = rowOf(list, name);
        // An ASSERT in this void helper ends only the helper. The calling test goes on with
        // whatever is on screen.
        ASSERT_GE(row, 0) << name.toStdString();
        UiDriver::tapRow(*list.table(), {1, row});
    }
    // Makes a PDF locked with `password` (owner password "owner").
    static void writeLockedPdf(const QString& path, const QString& password) {
        // A plain one-page PDF is written beside the target, encrypted into the target with the
        // user password, and then removed.
        const QString plain = path + ".plain";
        ASSERT_TRUE(PdfFixtures::writeTextPdf(plain, {"Locked page"}));
        ASSERT_TRUE(PdfFixtures::encrypt(plain, path, password, "owner"));
        QFile::remove(plain);
    }
    pdf::PdfViewScreen* viewerOnTop() const {
        return qobject_cast<pdf::PdfViewScreen*>(driver().topScreen());
    }
    preview::QLPreviewController* previewerOnTop() const {
        return qobject_cast<preview::QLPreviewController*>(nav().topViewController());
    }
    // Back to `list` with nothing over it.
    void backTo(MTViewController& list) {
        // Alerts go first, then the list's popView and any modal, then every screen pushed above
        // the list. flushDeletes makes pointers such as passwordBox() read null afterwards.
        ui::AlertView::dismissAll();
        list.popView();
        if (!driver().modalStack().isEmpty())
            nav().dismissViewControllerAnimated(false);
        nav().popToViewControllerAnimated(&list, false);
        UiDriver::flushDeletes();
    }
    void typePassword(MTViewController& list, const QString& text) {
        // Clearing first makes the field hold exactly `text`.
        list.passwordField()->clear();
        list.passwordField()->insertText(text);
    }

    QString folder;
};

TEST_F(OpenDocumentTest, EachKindOfFileOpensWhereItBelongs) {
    enum class Opens { ZipQuestion, RarQuestion, ImageViewer, PdfViewer, PasswordBox, Previewer };
    const QString docs = Paths::documents() + "/Mixed";
    makeFile(docs + "/Box.ZIP", 10);
    makeFile(docs + "/comic.cbr", 10);
    makeFile(docs + "/pack.rar", 10);
    makeFile(docs + "/Photo.JPG", 10);
    ASSERT_TRUE(PdfFixtures::writeNumberedPdf(docs + "/plain.pdf", 2));
    writeLockedPdf(docs + "/locked.pdf", kLockedPassword);
    makeFile(docs + "/report.docx", 10);
    makeFile(docs + "/README", QByteArray("read me"));
    MTViewController& list = openFolder("Mixed");

    // recorded tells whether the file must become the first recent path. Archives leave the recent
    // list as it was.
    const struct {
        QString name;
        Opens opens;
        bool recorded;
    } cases[] = {
        {"Box.ZIP", Opens::ZipQuestion, false},  {"comic.cbr", Opens::RarQuestion, false},
        {"pack.rar", Opens::RarQuestion, false}, {"Photo.JPG", Opens::ImageViewer, true},
        {"plain.pdf", Opens::PdfViewer, true},   {"locked.pdf", Opens::PasswordBox, true},
        {"report.docx", Opens::Previewer, true}, {"README", Opens::Previewer, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = docs + "/" + c.name;
        const QStringList recentBefore = delegate->arrRecentFile;
        tapFile(list, c.name);
        EXPECT_EQ(list.tappedPath(), path);
        // Every kind stores the tapped path both as tappedPath and as archiveToUnpack.
        EXPECT_EQ(list.archiveToUnpack(), path);
        if (c.recorded) {
            EXPECT_EQ(delegate->arrRecentFile.value(0), path);
        } else {
            EXPECT_EQ(delegate->arrRecentFile, recentBefore);
        }

        ui::AlertView* alert = UiDriver::alert();
        // Only archives raise an alert, and only the locked PDF shows the box.
        EXPECT_EQ(alert != nullptr, c.opens == Opens::ZipQuestion || c.opens == Opens::RarQuestion);
        EXPECT_EQ(list.passwordBox() != nullptr, c.opens == Opens::PasswordBox);
        switch (c.opens) {
        case Opens::ZipQuestion:
        case Opens::RarQuestion:
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->title(), "Unarchive");
            EXPECT_EQ(alert->message(), QString("Do you want to unarchive \"%1\"").arg(c.name));
            EXPECT_EQ(alert->buttonTitles(), QStringList({fnd::Localized::string("alert_btnNo"),
                                                          fnd::Localized::string("alert_btnYes")}));
            EXPECT_EQ(alert->delegate(), &list);
            // The zip and rar questions are stored in separate members, and the alert shown must
            // be the matching one.
            EXPECT_EQ(c.opens == Opens::ZipQuestion ? list.zipAlertView() : list.rarAlert(), alert);
            break;
        case Opens::ImageViewer:
            EXPECT_NE(qobject_cast<ImageViewController*>(nav().topViewController()), nullptr);
            break;
        case Opens::PdfViewer: {
            pdf::PdfViewScreen* viewer = viewerOnTop();
            ASSERT_NE(viewer, nullptr);
            // The viewer shows the same document object the list opened. It starts in single-page
            // mode with documentLead 1.
            EXPECT_EQ(viewer->document(), list.document());
            EXPECT_EQ(viewer->document()->path(), path);
            EXPECT_FALSE(viewer->document()->isLocked());
            EXPECT_EQ(viewer->document()->pageCount(), 2);
            EXPECT_TRUE(viewer->isSinglePageMode());
            EXPECT_EQ(viewer->documentLead(), 1);
            break;
        }
        case Opens::PasswordBox:
            // The box sits over the list, and the list stays the top screen until a password opens
            // the file.
            EXPECT_EQ(driver().topScreen(), &list) << "nothing opens before the password";
            EXPECT_TRUE(list.passwordBox()->isVisible());
            EXPECT_TRUE(list.passwordField()->isSecureTextEntry());
            break;
        case Opens::Previewer: {
            preview::QLPreviewController* previewer = previewerOnTop();
            ASSERT_NE(previewer, nullptr);
            EXPECT_EQ(previewer->currentItemPath(), path);
            // The previewer's index equals the file's row in the list.
            EXPECT_EQ(previewer->currentPreviewItemIndex(), rowOf(list, c.name));
            EXPECT_FALSE(nav().isToolbarHidden());
            break;
        }
        }
        backTo(list);
    }
}

TEST_F(OpenDocumentTest, WithThePreviewerSettingAPdfPagesThroughTheFolderInListOrder) {
    const QString docs = Paths::documents() + "/Reading";
    makeFile(docs + "/a notes.txt", QByteArray("first"));
    ASSERT_TRUE(PdfFixtures::writeNumberedPdf(docs + "/b book.pdf", 1));
    makeFile(docs + "/c data.bin", 40);
    makeFolder(docs + "/folders are not items");
    // With PDFVIEWER set, a PDF goes to the previewer instead of the PDF viewer.
    fnd::SettingsStore::standard().setBool("PDFVIEWER", true);
    MTViewController& list = openFolder("Reading");

    tapFile(list, "b book.pdf");
    preview::QLPreviewController* previewer = previewerOnTop();
    ASSERT_NE(previewer, nullptr);
    EXPECT_EQ(delegate->arrRecentFile.value(0), docs + "/b book.pdf");
    // The items are the file entries only, so the folder is not among them. They come in list
    // order, with b book.pdf at index 1.
    EXPECT_EQ(list.numberOfPreviewItemsInPreviewController(previewer), list.fileEntries().size());
    QStringList paged;
    for (int i = 0; i < previewer->numberOfItems(); ++i)
        paged << list.previewControllerPreviewItemAtIndex(previewer, i).toLocalFile();
    EXPECT_EQ(paged, QStringList({docs + "/a notes.txt", docs + "/b book.pdf", docs + "/c data.bin"}));
    EXPECT_EQ(previewer->currentPreviewItemIndex(), 1);
    EXPECT_EQ(previewer->previewWidget()->currentKind(), preview::PreviewKind::Pdf);

    // The next item is the .bin file, which has no preview kind.
    previewer->nextItem()->tap();
    EXPECT_EQ(previewer->title(), "c data.bin");
    EXPECT_EQ(previewer->previewWidget()->currentKind(), preview::PreviewKind::None);
    previewer->doneItem()->tap();
    UiDriver::flushDeletes();
    EXPECT_EQ(topList(), &list);
    EXPECT_TRUE(nav().isToolbarHidden()) << "the list hides the stack's toolbar again";
}

TEST_F(OpenDocumentTest, FoldersOpenTheirOwnScreens) {
    MTViewController& root = rootList();
    makeFolder(Paths::documents() + "/Plain");
    makeFolder(Paths::documents() + "/Gone");
    root.getAlltheFilesAndFolderFromDirectory();
    // Searches the folder entries, section 0, and returns -1 when the name is absent.
    const auto rowOfFolder = [&](const QString& name) {
        for (int i = 0; i < root.folderEntries().size(); ++i)
            if (root.folderEntries()[i].filename == name)
                return i;
        return -1;
    };
    const auto tapFolder = [&](const QString& name) {
        UiDriver::tapRow(*root.table(), {0, rowOfFolder(name)});
    };

    tapFolder("Recents");
    EXPECT_NE(qobject_cast<RecentFileViewController*>(nav().topViewController()), nullptr);
    backTo(root);

    tapFolder("Plain");
    ASSERT_NE(topList(), &root);
    EXPECT_EQ(topList()->folderPath(), Paths::documents() + "/Plain");
    backTo(root);

    // A folder that went away since the listing does not open, and nothing else happens.
    QDir(Paths::documents() + "/Gone").removeRecursively();
    // Gone was listed but deleted afterwards. Its tap pushes nothing, shows no alert and records
    // no recent path.
    tapFolder("Gone");
    EXPECT_EQ(nav().viewControllers().size(), 1);
    EXPECT_EQ(UiDriver::alert(), nullptr);
    EXPECT_TRUE(delegate->arrRecentFile.isEmpty());

    // The private folder: straight in without a password, through the gate with one.
    tapFolder(".Private");
    ASSERT_NE(topList(), &root);
    EXPECT_TRUE(topList()->isPrivateFolder());
    backTo(root);
    storeSecret("privateAccessPassword", "open sesame");
    tapFolder(".Private");
    EXPECT_NE(qobject_cast<PrivateEnterPassWordViewController*>(nav().topViewController()), nullptr);
}

TEST_F(OpenDocumentTest, TheImageViewerGetsTheFoldersImagesInListOrder) {
    const QString docs = Paths::documents() + "/Album";
    for (const char* name : {"a.png", "b.JPG", "c.pdf", "d.jpeg", "e.tiff", "f.pdf", "g.png", "h.gif"})
        makeFile(docs + "/" + name, 10);
    MTViewController& list = openFolder("Album");
    tapFile(list, "d.jpeg");
    auto* viewer = qobject_cast<ImageViewController*>(nav().topViewController());
    ASSERT_NE(viewer, nullptr);
    // Only the image files go to the viewer, in list order: png, JPG, jpeg and tiff, without the
    // PDFs or h.gif. d.jpeg is third, so imgTag is 2.
    EXPECT_EQ(viewer->arrImgCount, QStringList({docs + "/a.png", docs + "/b.JPG", docs + "/d.jpeg",
                                                docs + "/e.tiff", docs + "/g.png"}));
    EXPECT_EQ(viewer->imgTag, 2);
    EXPECT_EQ(viewer->title(), "d.jpeg");
}

TEST_F(OpenDocumentTest, TheLockedPdfBoxOpensOnlyWithTheRightPassword) {
    const QString docs = Paths::documents() + "/Vault";
    writeLockedPdf(docs + "/locked.pdf", kLockedPassword);
    MTViewController& list = openFolder("Vault");

    // Cancel: the box goes and nothing opens.
    tapFile(list, "locked.pdf");
    ASSERT_NE(list.passwordBox(), nullptr);
    list.passwordBox()->cancelButton()->tap();
    // After the deferred delete the list holds no box, and nothing opened.
    UiDriver::flushDeletes();
    EXPECT_EQ(list.passwordBox(), nullptr);
    EXPECT_EQ(driver().topScreen(), &list);

    tapFile(list, "locked.pdf");
    // Empty: an alert without a title; the box stays.
    list.passwordBox()->okButton()->tap();
    ui::AlertView* alert = UiDriver::alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QString());
    EXPECT_EQ(alert->message(), "Please Enter Password");
    EXPECT_EQ(alert->buttonTitles(), QStringList({"OK"}));
    UiDriver::tapAlert(0);
    EXPECT_NE(list.passwordBox(), nullptr);

    // Wrong, also a wrong one with characters outside ASCII: a toast each time, the box stays.
    for (const QString& wrong : {QStringLiteral("nope"), kWidePassword}) {
        typePassword(list, wrong);
        list.checkPassoword();
        EXPECT_EQ(DisplayProbe::toastShowing(), "Please check the password.");
        EXPECT_NE(list.passwordBox(), nullptr);
        EXPECT_EQ(driver().topScreen(), &list);
        // The clock moves on between tries. Each wrong try shows its own toast, two in all.
        TestClock::advance(10);
    }
    EXPECT_EQ(DisplayProbe::toastsShown().size(), 2);

    // Right, through the return key: the viewer opens unlocked, and the field no longer holds it.
    typePassword(list, kLockedPassword);
    // The return key acts like OK. The viewer opens unlocked, and the field is emptied afterwards.
    list.passwordField()->pressReturn();
    pdf::PdfViewScreen* viewer = viewerOnTop();
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->document()->isLocked());
    EXPECT_EQ(viewer->document()->pageCount(), 1);
    EXPECT_TRUE(list.passwordField()->text().isEmpty());

    // Closing the viewer brings the list back without the box.
    viewer->viewer()->doneAction()->trigger();
    UiDriver::flushDeletes();
    EXPECT_EQ(driver().topScreen(), &list);
    EXPECT_EQ(list.passwordBox(), nullptr);
}

TEST_F(OpenDocumentTest, PasswordsOutsideAsciiAndCorruptFilesNeverCrash) {
    const QString docs = Paths::documents() + "/Odd";
    writeLockedPdf(docs + "/wide.pdf", kWidePassword);
    // A PDF header followed by text that is not a document.
    makeFile(docs + "/broken.pdf", QByteArray("%PDF-1.4\nthis is not a document\n"));
    MTViewController& list = openFolder("Odd");

    tapFile(list, "wide.pdf");
    typePassword(list, kWidePassword);
    list.checkPassoword();
    ASSERT_NE(viewerOnTop(), nullptr);
    EXPECT_FALSE(viewerOnTop()->document()->isLocked());
    backTo(list);

    // A damaged file asks for no password: it is told that it cannot be opened.
    tapFile(list, "broken.pdf");
    EXPECT_EQ(list.passwordBox(), nullptr);
    EXPECT_EQ(driver().topScreen(), &list);
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), fnd::Localized::string("pdf_damaged_title"));
    EXPECT_TRUE(UiDriver::alert()->message().contains("broken.pdf"));
    EXPECT_TRUE(UiDriver::alert()->message().contains(fnd::Localized::string("pdf_damaged_message")));
    UiDriver::tapAlert(0);
    EXPECT_TRUE(DisplayProbe::toastsShown().isEmpty());
}

TEST_F(OpenDocumentTest, OnlyRegularFilesAreOpened) {
    const QString docs = Paths::documents() + "/Pipes";
    makeFile(docs + "/real.jpg", 10);
    for (const char* name : {"x.jpg", "y.pdf", "z.txt", "w.zip"})
        ASSERT_EQ(mkfifo(QFile::encodeName(docs + "/" + name).constData(), 0600), 0);
    MTViewController& list = openFolder("Pipes");
    // Each tap returns at once (a read of a pipe would never end) and says why nothing opens.
    for (const char* name : {"x.jpg", "y.pdf", "z.txt", "w.zip"}) {
        SCOPED_TRACE(name);
        tapFile(list, name);
        EXPECT_EQ(driver().topScreen(), &list);
        EXPECT_EQ(list.passwordBox(), nullptr);
        ASSERT_NE(UiDriver::alert(), nullptr);
        EXPECT_EQ(UiDriver::alert()->title(), fnd::Localized::string("pdf_damaged_title"));
        EXPECT_TRUE(UiDriver::alert()->message().contains(fnd::Localized::string("file_notRegular_message")));
        UiDriver::tapAlert(0);
    }
    // Refused files are never recorded as recent.
    EXPECT_TRUE(delegate->arrRecentFile.isEmpty());
    // The image viewer never gets a pipe among the images it pages through.
    tapFile(list, "real.jpg");
    auto* viewer = qobject_cast<ImageViewController*>(nav().topViewController());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->arrImgCount, QStringList({docs + "/real.jpg"}));
    // The FIFO named x.jpg is left out of the viewer's list and loads as no image.
    EXPECT_TRUE(ui::Image::fromFile(docs + "/x.jpg").isNone());
}

TEST_F(OpenDocumentTest, ThePasswordBoxDimsAndBlocksTheListAndForgetsAWrongTry) {
    const QString docs = Paths::documents() + "/Guarded";
    writeLockedPdf(docs + "/locked.pdf", kLockedPassword);
    ASSERT_TRUE(PdfFixtures::writeNumberedPdf(docs + "/other.pdf", 1));
    MTViewController& list = openFolder("Guarded");
    tapFile(list, "locked.pdf");
    ASSERT_NE(list.passwordBox(), nullptr);
    // The box covers the whole list: a tap on any row lands on the box, not on the table.
    EXPECT_EQ(list.passwordBox()->geometry(), list.view()->rect());
    ui::TableViewCell* row = list.table()->cellForRowAtIndexPath({1, rowOf(list, "other.pdf")});
    ASSERT_NE(row, nullptr);
    const QPoint rowCentre = row->mapTo(list.view(), row->rect().center());
    // childAt at the row centre must find the box or one of its children. Clicking there leaves
    // the list on top and the box up.
    QWidget* hit = list.view()->childAt(rowCentre);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == list.passwordBox() || list.passwordBox()->isAncestorOf(hit));
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(list.view(), rowCentre));
    EXPECT_EQ(driver().topScreen(), &list);
    EXPECT_NE(list.passwordBox(), nullptr);

    // A wrong try empties the field for the next one.
    typePassword(list, "nope");
    list.checkPassoword();
    EXPECT_EQ(DisplayProbe::toastShowing(), "Please check the password.");
    // A wrong try empties the field for the next one.
    EXPECT_TRUE(list.passwordField()->text().isEmpty());
}

// Saves the viewer, the previewer and the password box (build/tests/screenshots) for a look by eye.
TEST_F(OpenDocumentTest, Screenshots) {
    const QString docs = Paths::documents() + "/Shots";
    ASSERT_TRUE(PdfFixtures::writeOutlinedPdf(docs + "/Handbook.pdf"));
    writeLockedPdf(docs + "/Salaries.pdf", kLockedPassword);
    makeFile(docs + "/Meeting notes.txt",
             QByteArray("Agenda\n\n1. Budget for the next quarter\n2. Hiring plan\n3. Office move\n\n"
                        "Decisions are noted below each point.\n"));
    makeFile(docs + "/Backup archive.dat", 48213);
    MTViewController& list = openFolder("Shots");
    const QString dir = QDir::currentPath() + "/screenshots";
    TestClock::advance(1);

    tapFile(list, "Handbook.pdf");
    ASSERT_NE(viewerOnTop(), nullptr);
    // The PDF viewer is shot with its outline panel open.
    viewerOnTop()->viewer()->showPanel(pdf::PdfViewerWidget::Panel::Outline);
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/open-pdf-viewer.png"));
    backTo(list);

    tapFile(list, "Meeting notes.txt");
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/open-previewer-text.png"));
    backTo(list);
    tapFile(list, "Backup archive.dat");
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/open-previewer-unknown.png"));
    backTo(list);

    tapFile(list, "Salaries.pdf");
    // Typed text is in the field when the password box is shot.
    typePassword(list, "abc");
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/open-password-box.png"));

    // The box on the other devices and orientations.
    const struct {
        fnd::DeviceFamily family;
        int height;
        bool landscape;
        const char* shot;
    } devices[] = {
        {fnd::DeviceFamily::iPhone, 568, false, "open-password-box-iphone.png"},
        {fnd::DeviceFamily::iPhone, 568, true, "open-password-box-iphone-landscape.png"},
        {fnd::DeviceFamily::iPhone, 480, false, "open-password-box-iphone-480.png"},
        {fnd::DeviceFamily::iPad, 1024, true, "open-password-box-landscape.png"},
    };
    // Each device pass quits and launches again, pushes the folder anew, and turns to landscape
    // before the tap when the entry asks for it.
    for (const auto& d : devices) {
        quit();
        useDevice(d.family, d.height);
        launch();
        MTViewController& shown = openFolder("Shots");
        if (d.landscape) {
            ASSERT_TRUE(delegate->window->rotateTo(fnd::Orientation::LandscapeLeft));
            TestClock::advance(1);
        }
        tapFile(shown, "Salaries.pdf");
        EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/" + d.shot));
    }
}

// The page for files with no preview, on every device and orientation (build/tests/screenshots).
TEST_F(OpenDocumentTest, NoPreviewPageScreenshots) {
    for (const ShotDevice& device : shotDevices()) {
        // Each pass relaunches on the device and makes the file anew, then shoots the no-preview
        // page in both orientations under the device's name.
        relaunchOn(device);
        makeFile(Paths::documents() + "/Shots/Quarterly planning for the regional offices.pages", 48213);
        MTViewController& list = openFolder("Shots");
        tapFile(list, "Quarterly planning for the regional offices.pages");
        ASSERT_NE(previewer(), nullptr);
        shootBothOrientations("no-preview-" + device.name);
    }
}

} // namespace
