/*
 * Tests importing photos and videos from the album folder, and shots from the camera, into the
 * list's current folder. SetUp points library at PhotoAlbum::folder(), creates a Trip album and
 * launches. Photos are written as solid colours of distinct sizes, so each imported copy can be
 * told apart by its pixel size. Each test opens the picker or camera through the list, chooses or
 * cancels, and waits for the busy panel to go. It then checks the resulting file names and
 * contents, alerts and presentation styles. Camera shots are injected through
 * CameraPicker::setTestSource.
 */
#include "foundation/Clock.h"
#include "foundation/Device.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "library/MTViewController.h"
#include "photos/PhotoAlbum.h"
#include "shared/LocationErorViewController.h"
#include "support/AppHarness.h"
#include "support/DisplayProbe.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/Popover.h"
#include "widgets/CameraPicker.h"
#include "widgets/PhotoPicker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTest>
#include <QThreadPool>

#include <unistd.h>

using fnd::Paths;

// Fixture: library holds the album root, and the helpers reach the top list, the picker and
// whatever that list presents.
class PhotoImportTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Trip is created before launch, so the picker finds it as an album from the start.
        library = photos::PhotoAlbum::folder();
        QDir().mkpath(library + "/Trip");
        launch();
    }
    // The image format follows the file extension. A failed save aborts only this helper, not the
    // calling test.
    void makePhoto(const QString& name, QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(library + "/" + name));
    }
    MTViewController& list() const { return *topList(); }
    // Returns the picker the list now holds; this is null when the refused screen opened instead.
    widgets::PhotoPicker* openPicker() {
        list().btnImportImagesClicked();
        return list().photoPicker();
    }
    // What the list shows modally (presented through its navigation stack).
    ui::ViewController* presented() const {
        // Prefers what the list itself presents, then falls back to what its navigation controller
        // presents.
        if (ui::ViewController* own = list().presentedViewController())
            return own;
        return list().navigationController()->presentedViewController();
    }
    // A missing or unreadable file gives an empty size, which fails every size comparison below.
    static QSize sizeOf(const QString& path) { return QImage(path).size(); }
    // The import runs on a worker behind the busy panel.
    static bool waitForImport() {
        // Polls until the busy panel hides, for at most 20000 ms; returns false on timeout.
        return QTest::qWaitFor([] { return !DisplayProbe::busyPanelShowing(); }, 20000);
    }

    // Root folder of the photo albums for the current test.
    QString library;
};

TEST_F(PhotoImportTest, PickedPhotosAndAVideoLandInTheCurrentFolderUnderFreeNames) {
    makePhoto("a.jpg", {40, 30}, Qt::red);
    makePhoto("Trip/b.png", {20, 50}, Qt::green);
    makePhoto("Trip/c.png", {10, 10}, Qt::blue);
    QByteArray movie;
    // 3 MiB plus 17 bytes cycling through 0..250. Because 251 is not a power of two, the pattern
    // never lines up with block boundaries, so a truncated or shuffled copy fails the byte
    // comparison.
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i)
        movie += char(i % 251);
    makeFile(library + "/Trip/clip.mov", movie);
    makeFile(library + "/notes.txt", QByteArray("not a photo"));

    const QString folder = makeFolder(Paths::documents() + "/Holiday");
    makeFile(folder + "/Image.png", QByteArray("the user's picture"));
    makeFile(folder + "/Image 2.png", QByteArray("another"));
    auto next = std::make_unique<MTViewController>();
    next->setCurrentPath(folder);
    nav().pushViewController(std::move(next), false);

    // notes.txt is not offered, so four items remain: a.jpg, b.png, c.png and clip.mov.
    widgets::PhotoPicker* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->items().size(), 4) << "photos and videos only";
    for (int i = 0; i < picker->items().size(); ++i)
        picker->setItemSelected(i, true);
    picker->done();
    EXPECT_TRUE(DisplayProbe::busyPanelShowing());
    ASSERT_TRUE(waitForImport());

    // With Image.png and Image 2.png taken, the three photos take the free names Image 1, 3 and 4
    // in order, and the existing Image.png keeps its content. a.jpg lands as a .png.
    EXPECT_EQ(QFile(folder + "/Image.png").size(), QByteArray("the user's picture").size());
    EXPECT_EQ(sizeOf(folder + "/Image 1.png"), QSize(40, 30));
    EXPECT_EQ(sizeOf(folder + "/Image 3.png"), QSize(20, 50));
    EXPECT_EQ(sizeOf(folder + "/Image 4.png"), QSize(10, 10));
    QFile video(folder + "/Video.mov");
    ASSERT_TRUE(video.open(QIODevice::ReadOnly));
    EXPECT_EQ(video.readAll(), movie);
    EXPECT_EQ(presented(), nullptr) << "the picker is gone";
    EXPECT_TRUE(AppTest::rowOf(list(), "Video.mov").row >= 0) << "the list shows the imports";
    // Two existing files plus three images and one video make 6. Hidden files are counted, so a
    // leftover hidden file would raise the total.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 6) << "no temporary file is left";
}

// broken.jpg still counts as an item. It fails on its own while a.png lands as Image.png, and no
// name is used up for the failure.
TEST_F(PhotoImportTest, AnItemThatCannotBeImportedIsToldAndTheOthersStillLand) {
    makePhoto("a.png", {40, 30}, Qt::red);
    makeFile(library + "/broken.jpg", QByteArray("not a picture"));
    widgets::PhotoPicker* picker = openPicker();
    ASSERT_EQ(picker->items().size(), 2);
    picker->setItemSelected(0, true);
    picker->setItemSelected(1, true);
    picker->done();
    ASSERT_TRUE(waitForImport());
    EXPECT_EQ(sizeOf(Paths::documents() + "/Image.png"), QSize(40, 30));
    EXPECT_FALSE(QFileInfo::exists(Paths::documents() + "/Image 1.png"));
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), fnd::Localized::string("import_failed_title"));
    EXPECT_TRUE(UiDriver::alert()->message().contains("broken.jpg: the photo cannot be read"))
        << UiDriver::alert()->message().toStdString();
    // No file anywhere under Documents may carry ".pagewick-" in its path.
    EXPECT_EQ(tree(Paths::documents()).filter(".pagewick-"), QStringList()) << "nothing half-written";
}

TEST_F(PhotoImportTest, ThePickerOpensOnItsAlbumsAndTheChoiceSpansThem) {
    makePhoto("a.jpg", {40, 30}, Qt::red);
    makePhoto("Trip/b.png", {20, 50}, Qt::green);
    makePhoto("Trip/c.png", {10, 10}, Qt::blue);
    QDir().mkpath(library + "/Empty");
    widgets::PhotoPicker* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->navigationController()->topViewController(), picker) << "the album list is the root";
    // view() is called before albumTable is read.
    picker->view();
    // The row order is All Photos first, then the albums by name, each with its item count.
    EXPECT_EQ(UiDriver::rows(*picker->albumTable),
              QStringList({"All Photos (3) >", "Empty (0) >", "Trip (2) >"}));
    picker->albumTable->tapRowAtIndexPath({0, 2});
    widgets::PhotoAlbumGrid* trip = picker->openGrid();
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(picker->navigationController()->topViewController(), trip);
    EXPECT_EQ(trip->title(), "Trip");
    trip->view();
    ASSERT_EQ(trip->grid()->count(), 2);
    // Item 1 of Trip is c.png and item 2 of All Photos is c.png, so the check below shows that the
    // choice carries across albums.
    trip->grid()->item(1)->setSelected(true); // c.png, as a tap does
    picker->navigationController()->popViewControllerAnimated(false);
    widgets::PhotoAlbumGrid* all = picker->openAlbum(0);
    all->view();
    EXPECT_TRUE(all->grid()->item(2)->isSelected()) << "the choice made in another album shows";
    all->setItemSelected(0, true);
    // Waits for the thumbnail jobs on the global pool, then handles their queued results so
    // pendingThumbnails() reads 0.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->pendingThumbnails(), 0);
    picker->done();
    ASSERT_TRUE(waitForImport());
    // Imports follow All Photos order: a becomes Image.png and c becomes Image 1.png. b was not
    // chosen, so no Image 2.png appears.
    EXPECT_EQ(sizeOf(Paths::documents() + "/Image.png"), QSize(40, 30));
    EXPECT_EQ(sizeOf(Paths::documents() + "/Image 1.png"), QSize(10, 10));
    EXPECT_FALSE(QFileInfo::exists(Paths::documents() + "/Image 2.png"));
}

TEST_F(PhotoImportTest, ATabletShowsThePickerBesideTheImportButtonAndAPhoneOverTheScreen) {
    makePhoto("a.jpg", {40, 30}, Qt::red);
    QStringList log;
    fnd::Log::setCapture(&log);
    list().ToolbarButton(MTViewController::Downloads);
    list().downloadPanelButton(MTViewController::kImportButtonTag);
    fnd::Log::setCapture(nullptr);
    // Opening the import logs the system's version first.
    EXPECT_EQ(log.value(0), QString::asprintf("%f", fnd::Device::systemVersion()));
    EXPECT_GT(fnd::Device::systemVersion(), 0.0);
    ASSERT_NE(list().shownPopover(), nullptr);
    EXPECT_TRUE(list().shownPopover()->isPopoverVisible());
    EXPECT_EQ(presented(), nullptr);
    auto* shown = qobject_cast<ui::NavigationController*>(list().shownPopover()->contentViewController());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->topViewController(), list().photoPicker());
    // On the default tablet, the picker sits inside a popover's navigation controller with a left
    // arrow, and nothing is presented modally.
    EXPECT_EQ(list().shownPopover()->arrowDirection(), ui::Popover::ArrowDirection::Left);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(UiDriver::screenshot(
        *delegate->window, QDir::currentPath() + "/screenshots/photo-picker-popover-ipad-portrait.png"));
    list().photoPicker()->cancel();
    EXPECT_FALSE(list().shownPopover()->isPopoverVisible());

    // Relaunching on a 568-high phone must present the picker full screen instead.
    quit();
    useDevice(fnd::DeviceFamily::iPhone, 568);
    launch();
    list().ToolbarButton(MTViewController::Downloads);
    list().downloadPanelButton(MTViewController::kImportButtonTag);
    auto* modal = qobject_cast<ui::NavigationController*>(presented());
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->effectivePresentationStyle(), ui::ViewController::PresentationStyle::FullScreen);
    list().photoPicker()->cancel();
    EXPECT_EQ(presented(), nullptr);
}

TEST_F(PhotoImportTest, CancelImportsNothing) {
    makePhoto("a.jpg", {40, 30}, Qt::red);
    widgets::PhotoPicker* picker = openPicker();
    picker->setItemSelected(0, true);
    picker->cancel();
    // One clock step lets the dismissal finish; no Image.png may appear afterwards.
    TestClock::advance(1);
    EXPECT_EQ(presented(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(Paths::documents() + "/Image.png"));
}

TEST_F(PhotoImportTest, APhotoFolderThatCannotBeReadShowsTheRefusedScreenInsteadOfThePicker) {
    enum class Folder { Readable, Missing, NotAFolder, NoPermission };
    struct Case {
        Folder folder;
        bool refused;
    };
    // A missing folder still opens the picker. A file in the folder's place, or a folder that
    // cannot be read, opens the refused screen.
    QList<Case> cases = {{Folder::Readable, false}, {Folder::Missing, false}, {Folder::NotAFolder, true}};
    if (geteuid() != 0) // permissions do not stop the superuser
        cases << Case{Folder::NoPermission, true};
    for (const Case& c : cases) {
        // Removes both the folder and a plain file, covering whatever the previous pass left at
        // that path.
        QDir(library).removeRecursively();
        QFile::remove(library);
        if (c.folder == Folder::Readable || c.folder == Folder::NoPermission)
            QDir().mkpath(library);
        if (c.folder == Folder::NotAFolder)
            makeFile(library, QByteArray("a file where the folder should be"));
        if (c.folder == Folder::NoPermission)
            QFile::setPermissions(library, QFileDevice::WriteOwner);
        list().btnImportImagesClicked();
        auto* nav = qobject_cast<ui::NavigationController*>(presented());
        ASSERT_NE(nav, nullptr);
        auto* refused = qobject_cast<LocationErorViewController*>(nav->topViewController());
        EXPECT_EQ(refused != nullptr, c.refused) << int(c.folder);
        if (refused) {
            EXPECT_EQ(refused->lblFolder->text(), library) << "it says which folder";
        }
        EXPECT_EQ(qobject_cast<widgets::PhotoPicker*>(nav->topViewController()) != nullptr, !c.refused);
        // Dismisses through the presenter, whichever controller that is.
        presented()->presentingViewController()->dismissViewControllerAnimated(false);
        UiDriver::flushDeletes();
        // Restores owner read, write and search, so the next pass and teardown can remove the
        // folder.
        QFile::setPermissions(library,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST_F(PhotoImportTest, TheRefusedScreenFollowsTheDeviceAndCancelCloses) {
    struct Case {
        fnd::DeviceFamily family;
        int height;
        QString image;
        ui::ViewController::PresentationStyle style;
    };
    const QList<Case> cases = {{fnd::DeviceFamily::iPad, 1024, "locationerror-ipad.png",
                                ui::ViewController::PresentationStyle::FormSheet},
                               {fnd::DeviceFamily::iPhone, 568, "locationerror-iphone@2x.png",
                                ui::ViewController::PresentationStyle::FullScreen}};
    // The file replaces the folder once, before the loop; relaunching does not run SetUp again, so
    // the file stays for both devices.
    QDir(library).removeRecursively();
    makeFile(library, QByteArray("no folder"));
    for (const Case& c : cases) {
        quit();
        useDevice(c.family, c.height);
        launch();
        list().btnImportImagesClicked();
        auto* nav = qobject_cast<ui::NavigationController*>(presented());
        ASSERT_NE(nav, nullptr);
        auto* screen = qobject_cast<LocationErorViewController*>(nav->topViewController());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->title(), "Pick Photos");
        EXPECT_EQ(LocationErorViewController::imageName(), c.image);
        EXPECT_EQ(nav->modalPresentationStyle(), c.style);
        // The iPad bar is black with a fixed tint; the phone bar copies the tint of the list's
        // navigation bar.
        if (c.family == fnd::DeviceFamily::iPad) {
            EXPECT_EQ(nav->navigationBar()->barStyle(), ui::NavigationBar::Style::Black);
            EXPECT_EQ(nav->navigationBar()->tintColor(), QColor("#5193ce"));
        } else {
            EXPECT_EQ(nav->navigationBar()->tintColor(),
                      list().navigationController()->navigationBar()->tintColor());
        }
        const QString dir = screenshotDir();
        EXPECT_TRUE(UiDriver::screenshot(
            *delegate->window, dir + QString("/photo-access-refused-%1.png")
                                         .arg(c.family == fnd::DeviceFamily::iPad ? "ipad" : "iphone")));
        screen->cancelEdit->tap();
        UiDriver::flushDeletes();
        EXPECT_EQ(presented(), nullptr);
        EXPECT_EQ(list().photoPicker(), nullptr) << "no picker opens afterwards";
    }
}

TEST_F(PhotoImportTest, WithoutACameraTheCameraButtonTellsSo) {
    // Returns false and raises exactly one alert, with an empty title and the localized camera
    // message, while presenting nothing.
    EXPECT_FALSE(list().startCameraControllerFromViewController());
    const auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0]->title().isEmpty());
    EXPECT_EQ(alerts[0]->message(), fnd::Localized::string("scan_cameraAlert_message"));
    EXPECT_EQ(presented(), nullptr);
}

TEST_F(PhotoImportTest, CameraShotsLandUprightUnderTheTimeAndMoviesAsTheyCame) {
    // The file name is the milliseconds since epoch followed by "000", then the extension.
    EXPECT_EQ(MTViewController::cameraFileName(QDateTime::fromMSecsSinceEpoch(1700000000123), "png"),
              "1700000000123000.png");
    // A portrait shot delivered lying on its side, its top-left corner red.
    QImage lying(40, 20, QImage::Format_RGB32);
    lying.fill(Qt::blue);
    lying.setPixelColor(0, 0, Qt::red);
    QByteArray movie(3 * 1024 * 1024 + 5, 'm');
    const QString recording = makeFile(home() + "/recording.mov", movie);
    // Rotate90 turns the 40x20 image upright into 20x40, carrying the red pixel at (0,0) to
    // (19,0).
    widgets::CameraShot next{
        widgets::CameraShot::Kind::Image, lying, {}, QImageIOHandler::TransformationRotate90};
    // Captures next by reference, so reassigning it in round 1 changes what the camera delivers.
    widgets::CameraPicker::setTestSource([&](widgets::CameraShot::Kind) { return next; });
    const QString docs = Paths::documents();
    // The same cameraFileName(now) is computed again after the rounds and must match, so the clock
    // cannot move in between. This older file must end up replaced.
    makeFile(docs + "/" + MTViewController::cameraFileName(fnd::Clock::now(), "png"),
             QByteArray("older shot"));

    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(list().startCameraControllerFromViewController());
        auto* nav = qobject_cast<ui::NavigationController*>(presented());
        ASSERT_NE(nav, nullptr);
        auto* camera = qobject_cast<widgets::CameraPicker*>(nav->topViewController());
        ASSERT_NE(camera, nullptr);
        EXPECT_TRUE(camera->allowsMovies());
        if (round == 0) {
            camera->takePicture();
        } else {
            // The second round delivers a movie that points at the recording file instead of an
            // image.
            next = {widgets::CameraShot::Kind::Movie, {}, recording, QImageIOHandler::TransformationNone};
            ASSERT_TRUE(camera->startVideoCapture());
            camera->stopVideoCapture();
        }
        EXPECT_TRUE(DisplayProbe::busyPanelShowing()) << "the shot is written behind the loading view";
        ASSERT_TRUE(waitForImport());
        EXPECT_EQ(presented(), nullptr) << "the camera is dismissed";
        EXPECT_FALSE(list().isCapturing());
    }
    const QString photo = docs + "/" + MTViewController::cameraFileName(fnd::Clock::now(), "png");
    const QImage stored(photo);
    EXPECT_EQ(stored.size(), QSize(20, 40)) << "the same name is replaced by the upright shot";
    EXPECT_EQ(stored.pixelColor(19, 0), QColor(Qt::red));
    EXPECT_EQ(readFile(docs + "/" + MTViewController::cameraFileName(fnd::Clock::now(), "mov")), movie);
    // The recording is handed over: it must be gone from its old path.
    EXPECT_FALSE(QFileInfo::exists(recording)) << "the camera's recording was handed over";
    EXPECT_GE(AppTest::rowOf(list(), QFileInfo(photo).fileName()).row, 0);
}

TEST_F(PhotoImportTest, PickerScreenshots) {
    // Seven photos, 120 to 240 wide in steps of 20, with hues from 0 to 300 in steps of 50.
    for (int i = 0; i < 7; ++i)
        makePhoto(QString("p%1.png").arg(i), {120 + 20 * i, 90}, QColor::fromHsv(i * 50, 180, 220));
    makePhoto("Trip/beach.png", {200, 120}, QColor("#3a8fd6"));
    makePhoto("Trip/tower.png", {90, 200}, QColor("#d9822b"));
    makeFile(library + "/clip.mov", QByteArray("movie"));
    const QString dir = screenshotDir();
    for (const ShotDevice& d : shotDevices()) {
        for (const bool landscape : {false, true}) {
            // relaunchTurned relaunches on the device, turned when asked, and returns the suffix
            // used in the file names.
            const QString suffix = relaunchTurned(d, landscape);
            list().ToolbarButton(MTViewController::Downloads);
            list().downloadPanelButton(MTViewController::kImportButtonTag);
            widgets::PhotoPicker* picker = list().photoPicker();
            ASSERT_NE(picker, nullptr);
            // Thumbnails load on the global pool; waiting and handling events lets them appear in
            // the shot.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            TestClock::advance(1);
            EXPECT_TRUE(
                UiDriver::screenshot(*delegate->window, dir + "/photo-picker-albums-" + suffix + ".png"));
            picker->openAlbum(0);
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            EXPECT_EQ(picker->pendingThumbnails(), 0);
            picker->setItemSelected(1, true);
            picker->setItemSelected(8, true);
            TestClock::advance(1);
            EXPECT_TRUE(
                UiDriver::screenshot(*delegate->window, dir + "/photo-picker-grid-" + suffix + ".png"));
            picker->cancel();
            // The test source returns an empty shot. The panel button tagged 6 opens the screen
            // saved as camera-<suffix>.
            widgets::CameraPicker::setTestSource(
                [](widgets::CameraShot::Kind) { return widgets::CameraShot{}; });
            list().downloadPanelButton(6);
            TestClock::advance(1);
            EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/camera-" + suffix + ".png"));
            widgets::CameraPicker::setTestCameraMissing(true);
            if (presented())
                presented()->presentingViewController()->dismissViewControllerAnimated(false);
        }
    }
}
