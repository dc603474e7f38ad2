/*
 * Tests the screen that turns photos into a PDF: photos are picked from the album or taken with a
 * fake camera, then written as one page each. PdfFromPhotosTest seeds the photo album folder,
 * opens CreatePdfViewController from the main list's toolbar, fills it, and saves through
 * SavePDFViewController into the folder of the list beneath it. The picked photos live in
 * delegate->arrPDFimage, which the rows, edits and checks all follow. Loading and writing finish
 * later, so helpers wait with qWaitFor or drain the global thread pool, process events and advance
 * the test clock before checking files, alerts and toasts. Written files are opened with
 * QPdfDocument to check page count, sizes and metadata.
 */
#include "foundation/Device.h"
#include "foundation/Localized.h"
#include "foundation/NotificationCenter.h"
#include "library/MTViewController.h"
#include "photos/PhotoAlbum.h"
#include "shared/LocationErorViewController.h"
#include "support/AppHarness.h"
#include "support/DisplayProbe.h"
#include "ui/BarButtonItem.h"
#include "ui/GestureRecognizer.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/SegmentedControl.h"
#include "ui/TextField.h"
#include "viewers/CreatePdfViewController.h"
#include "viewers/QuickLookViewController.h"
#include "viewers/SavePDFViewController.h"
#include "widgets/ActivityPanel.h"
#include "widgets/CameraPicker.h"
#include "widgets/PhotoAccess.h"
#include "widgets/PhotoPicker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QTest>
#include <QThreadPool>

using fnd::Localized;
using widgets::CameraPicker;
using widgets::CameraShot;
using widgets::PhotoAccess;

namespace {
// One colour for the whole picture, so its first pixel identifies the photo after moves and
// deletes.
QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
} // namespace

class PdfFromPhotosTest : public AppTest {
  protected:
    // The album folder is made before launch, and docs is read before launch too.
    void SetUp() override {
        AppTest::SetUp();
        library = photos::PhotoAlbum::folder();
        QDir().mkpath(library);
        docs = documents();
        launch();
    }
    // Pending pool work is waited for, so no load or write outlives the test.
    void TearDown() override {
        QThreadPool::globalInstance()->waitForDone();
        AppTest::TearDown();
    }

    // The ASSERT leaves only this helper, not the calling test.
    void makePhoto(const QString& name, QSize size, QColor colour) {
        ASSERT_TRUE(solid(size, colour).save(library + "/" + name));
    }
    // Opens the photo list from the main list on top, as its toolbar button does.
    CreatePdfViewController* openPhotoList() {
        // Null when the top controller is not a photo list.
        topList()->ToolbarButton(MTViewController::PdfFromPhotos);
        return qobject_cast<CreatePdfViewController*>(nav().topViewController());
    }
    // Add → Photo Library, pick the items at `indices`, Done.
    void pickFromLibrary(CreatePdfViewController* list, const QList<int>& indices) {
        // Sheet button 0 is the photo library; the wait for loading to end gives up after 20
        // seconds.
        list->btnAddClicked();
        ASSERT_TRUE(UiDriver::tapSheet(0));
        widgets::PhotoPicker* picker = list->photoPicker();
        ASSERT_NE(picker, nullptr);
        for (int i : indices)
            picker->setItemSelected(i, true);
        picker->done();
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isLoadingPhotos(); }, 20000));
    }
    // The photo library's folder made unreadable as a folder (a file in its place works for
    // every user, the superuser included), and back.
    void refusePhotoAccess(bool refused) {
        // Both a folder and a file at the path are removed first, so either state can follow the
        // other.
        QDir(library).removeRecursively();
        QFile::remove(library);
        if (refused)
            makeFile(library, QByteArray("no folder"));
        else
            QDir().mkpath(library);
    }
    // The camera screen presented over the list, if any.
    CameraPicker* camera() const {
        // The camera is shown inside a presented navigation controller; null when nothing, or
        // something else, is presented.
        auto* shown = qobject_cast<ui::NavigationController*>(nav().presentedViewController());
        return shown ? qobject_cast<CameraPicker*>(shown->topViewController()) : nullptr;
    }
    // Every request, whatever its kind, returns this image with no orientation change.
    void useFakeCamera(QImage shot) {
        CameraPicker::setTestSource([shot](CameraShot::Kind) {
            return CameraShot{CameraShot::Kind::Image, shot, {}, QImageIOHandler::TransformationNone};
        });
    }
    // Sheet button 1 is the camera. After loading ends, runPending runs scheduled work such as the
    // camera's dismissal.
    void takeShot(CreatePdfViewController* list) {
        list->btnAddClicked();
        ASSERT_TRUE(UiDriver::tapSheet(1));
        ASSERT_NE(camera(), nullptr);
        camera()->takePicture();
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isLoadingPhotos(); }, 20000));
        TestClock::runPending();
    }
    QStringList rows(CreatePdfViewController* list) const { return UiDriver::rows(*list->tblPDFimages); }
    // The top-left colour of each photo, in list order.
    QList<QColor> firstPixels() const {
        QList<QColor> out;
        for (const pdf::PdfPhoto& p : delegate->arrPDFimage)
            out << p.image.pixelColor(0, 0);
        return out;
    }
    // Save → type `name` → (landscape) → Save; the write is waited for.
    SavePDFViewController* save(CreatePdfViewController* list, const QString& name, bool landscape = false) {
        // Null when no save screen appeared. Segment 1 selects landscape pages. The done press is
        // followed by runPending and then finishWriting.
        list->saveBtnClicked();
        auto* screen = qobject_cast<SavePDFViewController*>(nav().topViewController());
        if (!screen)
            return nullptr;
        screen->pdfNameTxtField->setText(name);
        if (landscape)
            screen->segmentSaveFile->tapSegment(1);
        screen->doneBtnClicked();
        TestClock::runPending();
        finishWriting();
        return screen;
    }
    // The pool is drained, then events are processed twice so queued results, and what they post
    // in turn, are handled, then the clock moves on for timers.
    static void finishWriting() {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        TestClock::advance(1);
    }

    QString library;
    QString docs;
};

TEST_F(PdfFromPhotosTest, PhotosFromTheLibraryAndTheCameraListInOrderAndSaveAndEditFollowTheCollection) {
    makePhoto("a.png", {40, 30}, Qt::red);
    makePhoto("b.png", {20, 50}, Qt::green);
    makePhoto("c.png", {10, 10}, Qt::blue);
    // A movie file sits among the photos; picking indices 0–3 includes it.
    makeFile(library + "/d.mov", QByteArray("a movie"));
    CreatePdfViewController* list = openPhotoList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), Localized::string("scan_bartitle"));
    EXPECT_FALSE(list->btnSave->isEnabled());
    EXPECT_FALSE(list->btnEdit->isEnabled());

    // Four picks, one of them the movie, plus one camera shot give four rows numbered 1 to 4 with
    // each photo's width and height.
    pickFromLibrary(list, {0, 1, 2, 3});
    useFakeCamera(solid({64, 48}, Qt::yellow));
    takeShot(list);
    EXPECT_EQ(camera(), nullptr) << "the camera is dismissed";
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_EQ(
        rows(list),
        QStringList({"New Image 1 | Dimension: 40 w X 30 h >", "New Image 2 | Dimension: 20 w X 50 h >",
                     "New Image 3 | Dimension: 10 w X 10 h >", "New Image 4 | Dimension: 64 w X 48 h >"}))
        << "the movie is skipped";
    EXPECT_TRUE(list->btnSave->isEnabled());
    EXPECT_TRUE(list->btnEdit->isEnabled());

    // Edit: move the last row to the top, then delete rows until none is left.
    list->editing();
    EXPECT_EQ(list->btnEdit->title(), Localized::string("Done"));
    // Moving row 3 to row 0 puts the yellow camera shot first in the photo list as well as in the
    // rows.
    ASSERT_TRUE(list->tblPDFimages->moveRowAtIndexPath({0, 3}, {0, 0}));
    EXPECT_EQ(firstPixels(), QList<QColor>({Qt::yellow, Qt::red, Qt::green, Qt::blue}));
    EXPECT_EQ(rows(list).first(), "New Image 1 | Dimension: 64 w X 48 h >");
    // Deleting row 1 removes red; three more deletes at row 0 empty the list and turn off Save and
    // Edit.
    ASSERT_TRUE(list->tblPDFimages->tapDeleteControlAtIndexPath({0, 1}));
    list->tblPDFimages->tapDeleteConfirmation();
    EXPECT_EQ(firstPixels(), QList<QColor>({Qt::yellow, Qt::green, Qt::blue}));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(list->tblPDFimages->tapDeleteControlAtIndexPath({0, 0}));
        list->tblPDFimages->tapDeleteConfirmation();
    }
    EXPECT_TRUE(delegate->arrPDFimage.isEmpty());
    EXPECT_FALSE(list->btnSave->isEnabled());
    EXPECT_FALSE(list->btnEdit->isEnabled());
    list->editing();
    EXPECT_EQ(list->btnEdit->title(), Localized::string("Edit"));

    // Save with nothing to save explains why.
    list->saveBtnClicked();
    // Save with no photos gives the blank-page alert instead of a save screen.
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->message(), Localized::string("scan_blankPageAlert_message"));
}

TEST_F(PdfFromPhotosTest, TheMenuClosesWithoutChoosingAndTheAccessAndCameraChecksHold) {
    makePhoto("a.png", {40, 30}, Qt::red);
    CreatePdfViewController* list = openPhotoList();
    // Add while the menu is open only closes it: no picker opens.
    list->btnAddClicked();
    // The sheet offers photo library, camera and cancel, with cancel as its destructive button at
    // index 2.
    ASSERT_NE(UiDriver::actionSheet(), nullptr);
    EXPECT_EQ(
        UiDriver::actionSheet()->buttonTitles(),
        QStringList({Localized::string("scan_action_btnPhotoLibrary"),
                     Localized::string("scan_action_btnCamera"), Localized::string("alert_btnCancel")}));
    EXPECT_EQ(UiDriver::actionSheet()->destructiveButtonIndex(), 2);
    // A second Add while the sheet is open only closes it, and nothing is presented.
    list->btnAddClicked();
    EXPECT_EQ(UiDriver::actionSheet(), nullptr);
    EXPECT_EQ(list->photoPicker(), nullptr);
    EXPECT_EQ(nav().presentedViewController(), nullptr);

    // The photo library cannot be read: the refused screen, no picker; the camera still works.
    refusePhotoAccess(true);
    // With the album unreadable, choosing the library presents the refused screen and no picker;
    // the camera still adds a photo.
    list->btnAddClicked();
    ASSERT_TRUE(UiDriver::tapSheet(0));
    auto* shown = qobject_cast<ui::NavigationController*>(nav().presentedViewController());
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(qobject_cast<LocationErorViewController*>(shown->topViewController()), nullptr);
    EXPECT_EQ(list->photoPicker(), nullptr);
    shown->dismissViewControllerAnimated(false);
    useFakeCamera(solid({30, 20}, Qt::cyan));
    takeShot(list);
    EXPECT_EQ(delegate->arrPDFimage.size(), 1);

    // No camera: the alert, nothing presented.
    CameraPicker::setTestCameraMissing(true);
    // With no camera, choosing it gives the camera alert and presents nothing.
    list->btnAddClicked();
    ASSERT_TRUE(UiDriver::tapSheet(1));
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->message(), Localized::string("scan_cameraAlert_message"));
    EXPECT_EQ(nav().presentedViewController(), nullptr);
    UiDriver::tapAlert(0);
    // Cancel does nothing.
    list->btnAddClicked();
    // Cancel neither presents anything nor shows an alert.
    ASSERT_TRUE(UiDriver::tapSheet(2));
    EXPECT_EQ(nav().presentedViewController(), nullptr);
    EXPECT_EQ(UiDriver::alert(), nullptr);
}

TEST_F(PdfFromPhotosTest, APhoneKeepsLargeCameraShotsAtAThirdOfEachSide) {
    struct Case {
        qint64 bytes;
        QSize kept;
    };
    // For a 1000 × 800 shot, 1,000,000 bytes or fewer keeps the size, and 1,000,001 gives 300 ×
    // 240.
    for (const Case& c : {Case{1000000, {1000, 800}}, Case{1000001, {300, 240}}, Case{10, {1000, 800}}})
        EXPECT_EQ(CreatePdfViewController::cameraTargetSize({1000, 800}, c.bytes), c.kept) << c.bytes;

    // Noise does not compress: its PNG is well above the limit.
    QImage noise(800, 600, QImage::Format_RGB32);
    // Each pixel comes from a linear congruential step, with the alpha byte forced to full; the
    // seed starts at 7.
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) | 0xff000000u);
    useFakeCamera(noise);
    // The default device keeps the 800 × 600 shot unchanged.
    takeShot(openPhotoList());
    EXPECT_EQ(delegate->arrPDFimage.last().size(), QSize(800, 600)) << "a tablet keeps the shot as it is";
    // After relaunching as a 480-high phone, the same shot comes out at 240 × 180.
    quit();
    useDevice(fnd::DeviceFamily::iPhone, 480);
    launch();
    takeShot(openPhotoList());
    EXPECT_EQ(delegate->arrPDFimage.last().size(), QSize(240, 180));
}

TEST_F(PdfFromPhotosTest, ThePhotoEditorZoomsMovesAndTogglesTheBarWithoutChangingThePhoto) {
    makePhoto("a.png", {400, 300}, Qt::red);
    CreatePdfViewController* list = openPhotoList();
    pickFromLibrary(list, {0});
    // Tapping row 0 opens the editor on index 0.
    list->tblPDFimages->tapRowAtIndexPath({0, 0});
    auto* look = qobject_cast<QuickLookViewController*>(nav().topViewController());
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->index, 0);
    EXPECT_EQ(look->title(), Localized::string("quick_bartitle"));
    using State = ui::GestureRecognizer::State;
    // One recogniser update: the pinch factor and its gesture state.
    struct Step {
        double factor;
        State state;
    };
    struct Case {
        QList<Step> steps;
        double scale;
    };
    // The first pinch starts from a neutral scale; ending at or below 1 snaps back.
    const QList<Case> cases = {
        {{{1.0, State::Began}, {0.5, State::Changed}, {1.0, State::Ended}}, 1.0},
        {{{1.0, State::Began}, {2.0, State::Changed}, {1.0, State::Ended}}, 2.0},
        {{{1.0, State::Began}, {1.5, State::Changed}, {1.0, State::Ended}}, 3.0},
        {{{1.0, State::Began}, {0.9, State::Changed}, {1.0, State::Ended}}, 1.0},
    };
    // Each case runs a whole pinch and checks the resulting scale, with previousScale back at 1
    // afterwards. The second and third cases compound: 2, then 2 × 1.5 = 3.
    for (const Case& c : cases) {
        for (const Step& s : c.steps)
            look->pinchRecognizer()->pinch(s.factor, s.state);
        EXPECT_DOUBLE_EQ(look->transformScale(), c.scale);
        EXPECT_DOUBLE_EQ(look->previousScale, 1.0);
    }
    EXPECT_TRUE(nav().isNavigationBarHidden()) << "a pinch hides the bars";
    EXPECT_TRUE(look->isNavController);
    // The pan translations (15, −5) and (5, 5) add up to a centre offset of (20, 0), and the
    // translation is read back as zero after each step.
    look->panRecognizer()->pan({15, -5}, State::Began);
    look->panRecognizer()->pan({5, 5}, State::Changed);
    EXPECT_EQ(look->centreOffset(), QPoint(20, 0));
    EXPECT_EQ(look->panRecognizer()->translation(), QPoint(0, 0)) << "the translation is taken each time";
    // Each tap flips the bars: shown, then hidden again.
    look->tapRecognizer()->tap({5, 5});
    EXPECT_FALSE(nav().isNavigationBarHidden());
    look->tapRecognizer()->tap({5, 5});
    EXPECT_TRUE(nav().isNavigationBarHidden());
    // saveChanges returns to the list, and the photo's size and pixels are unchanged.
    look->saveChanges();
    EXPECT_EQ(nav().topViewController(), list);
    EXPECT_EQ(delegate->arrPDFimage.first().size(), QSize(400, 300));
    EXPECT_EQ(delegate->arrPDFimage.first().image.pixelColor(10, 10), QColor(Qt::red));
}

TEST_F(PdfFromPhotosTest, SavingWritesOnePagePerPhotoWithTheChosenPagesAndKeepsThePhotos) {
    makePhoto("a.png", {2048, 1536}, Qt::red);
    makePhoto("b.png", {300, 900}, Qt::green);
    makePhoto("c.png", {100, 100}, Qt::blue);
    // A list of the Trips folder is pushed first, so the save goes into Trips.
    const QString folder = makeFolder(docs + "/Trips");
    auto sub = std::make_unique<MTViewController>();
    sub->setCurrentPath(folder);
    nav().pushViewController(std::move(sub), false);
    CreatePdfViewController* list = openPhotoList();
    pickFromLibrary(list, {0, 1, 2});

    // The typed name keeps its leading and trailing blanks in both the file name and the list
    // title.
    ASSERT_NE(save(list, "  Summer trip "), nullptr);
    EXPECT_EQ(nav().topViewController(), list);
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_EQ(DisplayProbe::toastsShown(), QStringList({Localized::string("POSTALERT")}));
    EXPECT_EQ(list->title(), "  Summer trip .pdf");
    EXPECT_EQ(delegate->arrPDFimage.size(), 3) << "the photos are kept";
    QPdfDocument doc;
    ASSERT_EQ(doc.load(folder + "/  Summer trip .pdf"), QPdfDocument::Error::None) << "blanks kept as typed";
    ASSERT_EQ(doc.pageCount(), 3);
    // A portrait page is 768 × 1024 points, and the Creator entry begins with "Create With ".
    EXPECT_EQ(doc.pagePointSize(0), QSizeF(768, 1024));
    EXPECT_EQ(doc.metaData(QPdfDocument::MetaDataField::Creator).toString(),
              CreatePdfViewController::creatorEntry());
    EXPECT_TRUE(CreatePdfViewController::creatorEntry().startsWith("Create With "));

    // Landscape pages; the next save screen starts in portrait again.
    SavePDFViewController* screen = save(list, "Wide", true);
    // With landscape chosen, page 2 of Wide.pdf is 1024 × 768.
    ASSERT_NE(screen, nullptr);
    QPdfDocument wide;
    ASSERT_EQ(wide.load(folder + "/Wide.pdf"), QPdfDocument::Error::None);
    EXPECT_EQ(wide.pagePointSize(2), QSizeF(1024, 768));
    // The next save screen starts on segment 0 with the landscape flag cleared.
    list->saveBtnClicked();
    auto* again = qobject_cast<SavePDFViewController*>(nav().topViewController());
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(delegate->isLandscape);
    EXPECT_EQ(again->segmentSaveFile->selectedSegmentIndex(), 0);
}

TEST_F(PdfFromPhotosTest, PhoneLandscapePagesAreSmall) {
    quit();
    useDevice(fnd::DeviceFamily::iPhone, 568);
    launch();
    makePhoto("a.png", {2048, 1536}, Qt::red);
    CreatePdfViewController* list = openPhotoList();
    pickFromLibrary(list, {0});
    save(list, "Phone", true);
    QPdfDocument doc;
    ASSERT_EQ(doc.load(docs + "/Phone.pdf"), QPdfDocument::Error::None);
    // On a 568-high phone a landscape page is 480 × 320 points.
    EXPECT_EQ(doc.pagePointSize(0), QSizeF(480, 320));
}

TEST_F(PdfFromPhotosTest, RefusedNamesWriteNothing) {
    makePhoto("a.png", {40, 30}, Qt::red);
    // An existing file that the "Taken" case must leave alone.
    const QString existing = makeFile(docs + "/Taken.pdf", QByteArray("the user's document"));
    CreatePdfViewController* list = openPhotoList();
    pickFromLibrary(list, {0});
    struct Case {
        QString name;
        QString title;
        QString message;
    };
    // Each name with the alert title and message it must produce: blank, an existing file, a slash
    // (with or without dot-dot), and a control character.
    const QList<Case> cases = {
        {"", "", Localized::string("save_blankAlert")},
        {"Taken", Localized::string("Add_FileExistAlert_title"),
         Localized::string("Add_FileExistAlert_message")},
        {"../Outside", "", Localized::string("save_slashAlert")},
        {"a/b", "", Localized::string("save_slashAlert")},
        {"tab\there", "", Localized::string("save_controlAlert")},
    };
    // The Documents tree is recorded before and compared afterwards, so no refused name writes
    // anything.
    const QStringList before = tree(docs);
    for (const Case& c : cases) {
        auto* screen = save(list, c.name);
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(UiDriver::alert(), nullptr) << c.name.toStdString();
        EXPECT_EQ(UiDriver::alert()->title(), c.title);
        EXPECT_EQ(UiDriver::alert()->message(), c.message);
        UiDriver::tapAlert(0);
        // After the alert the save screen stays, holding the typed text, with no busy panel; going
        // back returns to the list for the next case.
        EXPECT_EQ(nav().topViewController(), screen) << "the screen stays with the typed text";
        EXPECT_EQ(screen->pdfNameTxtField->text(), c.name);
        EXPECT_FALSE(DisplayProbe::busyPanelShowing());
        ASSERT_TRUE(driver().tapBack());
    }
    EXPECT_EQ(tree(docs), before);
    EXPECT_EQ(readFile(existing), QByteArray("the user's document"));
    EXPECT_TRUE(DisplayProbe::toastsShown().isEmpty());
}

TEST_F(PdfFromPhotosTest, AFailedWriteIsReportedNotToasted) {
    makePhoto("a.png", {40, 30}, Qt::red);
    const QString folder = makeFolder(docs + "/Gone");
    auto sub = std::make_unique<MTViewController>();
    sub->setCurrentPath(folder);
    nav().pushViewController(std::move(sub), false);
    CreatePdfViewController* list = openPhotoList();
    pickFromLibrary(list, {0});
    // The folder goes away while the list is open.
    QDir(folder).removeRecursively();
    // The target folder is gone, so the write fails: a failure alert, no toast, the folder is not
    // recreated, and the photo is kept.
    save(list, "Lost");
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), Localized::string("save_failedAlert_title"));
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_TRUE(DisplayProbe::toastsShown().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(delegate->arrPDFimage.size(), 1);
}

TEST_F(PdfFromPhotosTest, OnlyTheOpenerWritesAndASecondPressIsIgnored) {
    makePhoto("a.png", {40, 30}, Qt::red);
    // A photo list of the root folder with a save screen of its own, left open behind.
    CreatePdfViewController* rootPhotos = openPhotoList();
    // The root list leaves its own save screen behind; two backs return to the main list.
    pickFromLibrary(rootPhotos, {0});
    rootPhotos->saveBtnClicked();
    ASSERT_TRUE(driver().tapBack());
    ASSERT_TRUE(driver().tapBack());
    // A second photo list at a deeper level saves.
    const QString folder = makeFolder(docs + "/Deep");
    auto sub = std::make_unique<MTViewController>();
    sub->setCurrentPath(folder);
    nav().pushViewController(std::move(sub), false);
    CreatePdfViewController* deepPhotos = openPhotoList();
    ASSERT_NE(deepPhotos, rootPhotos);
    int posts = 0;
    // Every SAVEPDF notification is counted.
    fnd::ObserverToken counter = fnd::NotificationCenter::defaultCenter().addObserver(
        "SAVEPDF", [&](const fnd::Notification&) { ++posts; });
    deepPhotos->saveBtnClicked();
    auto* screen = qobject_cast<SavePDFViewController*>(nav().topViewController());
    ASSERT_NE(screen, nullptr);
    screen->pdfNameTxtField->setText("Once");
    // Two presses before runPending and one after must still give a single post and a single file,
    // in Deep only.
    screen->doneBtnClicked();
    screen->doneBtnClicked();
    // The busy panel is already up, titled "Creating PDF", before any scheduled work has run.
    EXPECT_TRUE(DisplayProbe::busyPanelShowing());
    EXPECT_EQ(DisplayProbe::busyPanelTitle(), "Creating PDF");
    TestClock::runPending();
    screen->doneBtnClicked();
    TestClock::runPending();
    finishWriting();
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(QFileInfo::exists(folder + "/Once.pdf"));
    EXPECT_FALSE(QFileInfo::exists(docs + "/Once.pdf"));
    EXPECT_EQ(DisplayProbe::toastsShown(), QStringList({Localized::string("POSTALERT")}));
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
}

TEST_F(PdfFromPhotosTest, ASecondSaveWaitsItsTurnAndThePanelStaysOverTheListUntilTheWriteEnds) {
    makePhoto("a.png", {400, 300}, Qt::red);
    CreatePdfViewController* list = openPhotoList();
    pickFromLibrary(list, {0});
    list->saveBtnClicked();
    auto* first = qobject_cast<SavePDFViewController*>(nav().topViewController());
    first->pdfNameTxtField->setText("First");
    // Right after done, the write is still running; the panel stands over the list, and the title
    // is still the blank-list title.
    first->doneBtnClicked();

    // The worker's answer has not been taken yet: the document is still being written.
    ASSERT_TRUE(list->isWriting());
    EXPECT_EQ(nav().topViewController(), list);
    ASSERT_TRUE(DisplayProbe::busyPanelShowing());
    EXPECT_EQ(DisplayProbe::busyPanelTitle(), "Creating PDF");
    EXPECT_TRUE(widgets::ActivityPanel::showingPanel()->hostView()->isAncestorOf(list->view()))
        << "the panel stands over the photo list, not over the save screen that went";
    EXPECT_EQ(list->title(), Localized::string("scan_bartitle")) << "no name before the document is there";
    EXPECT_TRUE(DisplayProbe::toastsShown().isEmpty());

    // A second save while the first is writing is refused with the busy reason, and its screen
    // stays with the typed name.
    list->saveBtnClicked();
    auto* second = qobject_cast<SavePDFViewController*>(nav().topViewController());
    ASSERT_NE(second, nullptr);
    second->pdfNameTxtField->setText("Second");
    second->doneBtnClicked();
    ASSERT_NE(UiDriver::alert(), nullptr) << "refused, never reported as saved";
    EXPECT_EQ(UiDriver::alert()->message(),
              Localized::string("save_failedAlert_message").arg(Localized::string("save_busyReason")));
    UiDriver::tapAlert(0);
    EXPECT_EQ(nav().topViewController(), second) << "the screen stays with the typed name";
    EXPECT_TRUE(DisplayProbe::busyPanelShowing()) << "the first write still runs under its panel";

    // Once the first write ends, the panel goes, one toast appears and only First.pdf exists.
    finishWriting();
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_EQ(DisplayProbe::toastsShown(), QStringList({Localized::string("POSTALERT")}));
    EXPECT_TRUE(QFileInfo::exists(docs + "/First.pdf"));
    EXPECT_FALSE(QFileInfo::exists(docs + "/Second.pdf"));
    // Pressing done again now writes Second.pdf and puts that name in the list title.
    second->doneBtnClicked();
    finishWriting();
    EXPECT_TRUE(QFileInfo::exists(docs + "/Second.pdf"));
    EXPECT_EQ(list->title(), "Second.pdf");
}

TEST_F(PdfFromPhotosTest, PickedPhotosAreReadBehindThePanelAndAnUnreadableOneIsTold) {
    makePhoto("a.png", {40, 30}, Qt::red);
    // A text file named .jpg is the second of the three picked items.
    makeFile(library + "/broken.jpg", QByteArray("not a picture at all"));
    makePhoto("c.png", {10, 10}, Qt::blue);
    CreatePdfViewController* list = openPhotoList();
    list->btnAddClicked();
    ASSERT_TRUE(UiDriver::tapSheet(0));
    widgets::PhotoPicker* picker = list->photoPicker();
    ASSERT_EQ(picker->items().size(), 3);
    for (int i = 0; i < 3; ++i)
        picker->setItemSelected(i, true);
    // While loading, the panel shows and both Add and Save are off.
    picker->done();
    EXPECT_TRUE(list->isLoadingPhotos());
    EXPECT_TRUE(DisplayProbe::busyPanelShowing());
    EXPECT_FALSE(list->btnAdd->isEnabled());
    EXPECT_FALSE(list->btnSave->isEnabled()) << "nothing to save until the photos are in";

    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isLoadingPhotos(); }, 20000));
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_EQ(rows(list), QStringList({"New Image 1 | Dimension: 40 w X 30 h >",
                                       "New Image 2 | Dimension: 10 w X 10 h >"}));
    // Only the two readable photos become rows, and the alert names broken.jpg.
    ASSERT_NE(UiDriver::alert(), nullptr) << "three picked, two rows: the missing one is told";
    EXPECT_EQ(UiDriver::alert()->title(), Localized::string("scan_unreadableAlert_title"));
    EXPECT_TRUE(UiDriver::alert()->message().contains("broken.jpg"));
    EXPECT_TRUE(list->btnSave->isEnabled());
}

TEST_F(PdfFromPhotosTest, LeavingAndComingBackKeepsThePhotos) {
    makePhoto("a.png", {40, 30}, Qt::red);
    CreatePdfViewController* list = openPhotoList();
    pickFromLibrary(list, {0});
    ASSERT_TRUE(driver().tapBack());
    CreatePdfViewController* again = openPhotoList();
    // Going back and opening again yields the same list instance, still holding its one photo and
    // with Save on.
    EXPECT_EQ(again, list) << "the main list keeps its photo list";
    EXPECT_EQ(rows(again).size(), 1);
    EXPECT_TRUE(again->btnSave->isEnabled());
}

TEST_F(PdfFromPhotosTest, Screenshots) {
    const QString dir = screenshotDir();
    for (const ShotDevice& d : shotDevices()) {
        for (const bool landscape : {false, true}) {
            // For each device and orientation the app is relaunched turned that way; the returned
            // suffix ends every file name.
            const QString suffix = relaunchTurned(d, landscape);
            // The clock is advanced one second before each screenshot so transitions have
            // finished.
            const auto shot = [&](const QString& name) {
                TestClock::advance(1);
                EXPECT_TRUE(
                    UiDriver::screenshot(*delegate->window, dir + "/photos-" + name + "-" + suffix + ".png"));
            };
            makePhoto("Beach.png", {640, 480}, QColor("#3a8fd6"));
            makePhoto("Tower.png", {300, 800}, QColor("#d9822b"));
            makePhoto("Garden.png", {500, 500}, QColor("#4caf50"));
            CreatePdfViewController* list = openPhotoList();
            shot("empty");
            list->btnAddClicked();
            shot("menu");
            ASSERT_TRUE(UiDriver::tapSheet(0));
            widgets::PhotoPicker* picker = list->photoPicker();
            ASSERT_NE(picker, nullptr);
            // Pool work and its queued results are allowed to finish before the picker is shot.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            for (int i = 0; i < 3; ++i)
                picker->setItemSelected(i, true);
            shot("picker");
            picker->done();
            ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isLoadingPhotos(); }, 20000));
            shot("list");
            list->editing();
            shot("editing");
            list->editing();
            list->tblPDFimages->tapRowAtIndexPath({0, 1});
            shot("quicklook");
            ASSERT_TRUE(driver().tapBack());
            list->saveBtnClicked();
            auto* save = qobject_cast<SavePDFViewController*>(nav().topViewController());
            ASSERT_NE(save, nullptr);
            save->pdfNameTxtField->setText("Holiday album");
            shot("save");
            // Each device and orientation writes a differently named PDF, so no save meets an
            // existing file.
            save->pdfNameTxtField->setText("Holiday " + suffix);
            save->doneBtnClicked();
            shot("writing");
            finishWriting();
            shot("saved");
            useFakeCamera(solid({640, 480}, Qt::darkGray));
            list->btnAddClicked();
            ASSERT_TRUE(UiDriver::tapSheet(1));
            shot("camera");
            ASSERT_NE(camera(), nullptr);
            camera()->cancel();
            // The album is made unreadable for the refused shot, then restored, and the photos are
            // cleared so the next pass starts empty.
            refusePhotoAccess(true);
            list->btnAddClicked();
            ASSERT_TRUE(UiDriver::tapSheet(0));
            shot("refused");
            refusePhotoAccess(false);
            delegate->arrPDFimage.clear();
        }
    }
}
