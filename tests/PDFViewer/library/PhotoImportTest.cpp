#include "foundation/Device.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "library/LocationErorViewController.h"
#include "library/MTViewController.h"
#include "photos/PhotoAlbum.h"
#include "support/AppHarness.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "widgets/PhotoAccess.h"
#include "widgets/PhotoPicker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QThreadPool>

using fnd::Paths;
using widgets::PhotoAccess;

class PhotoImportTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        library = photos::PhotoAlbum::folder();
        QDir().mkpath(library + "/Trip");
        launch();
    }
    void makePhoto(const QString& name, QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(library + "/" + name));
    }
    MTViewController& list() const { return *topList(); }
    widgets::PhotoPicker* openPicker() {
        list().btnImportImagesClicked();
        return list().photoPicker();
    }
    // What the list shows modally (presented through its navigation stack).
    ui::ViewController* presented() const {
        if (ui::ViewController* own = list().presentedViewController())
            return own;
        return list().navigationController()->presentedViewController();
    }
    static QSize sizeOf(const QString& path) { return QImage(path).size(); }

    QString library;
};

TEST_F(PhotoImportTest, PickedPhotosAndAVideoLandInTheCurrentFolderUnderFreeNames) {
    makePhoto("a.jpg", {40, 30}, Qt::red);
    makePhoto("Trip/b.png", {20, 50}, Qt::green);
    makePhoto("Trip/c.png", {10, 10}, Qt::blue);
    QByteArray movie;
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

    widgets::PhotoPicker* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->items().size(), 4) << "photos and videos only";
    for (int i = 0; i < picker->items().size(); ++i)
        picker->setItemSelected(i, true);
    picker->done();
    TestClock::advance(1);

    EXPECT_EQ(QFile(folder + "/Image.png").size(), QByteArray("the user's picture").size());
    EXPECT_EQ(sizeOf(folder + "/Image 1.png"), QSize(40, 30));
    EXPECT_EQ(sizeOf(folder + "/Image 3.png"), QSize(20, 50));
    EXPECT_EQ(sizeOf(folder + "/Image 4.png"), QSize(10, 10));
    QFile video(folder + "/Video.mov");
    ASSERT_TRUE(video.open(QIODevice::ReadOnly));
    EXPECT_EQ(video.readAll(), movie);
    EXPECT_EQ(presented(), nullptr) << "the picker is gone";
    EXPECT_TRUE(AppTest::rowOf(list(), "Video.mov").row >= 0) << "the list shows the imports";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 6) << "no temporary file is left";
}

TEST_F(PhotoImportTest, CancelImportsNothing) {
    makePhoto("a.jpg", {40, 30}, Qt::red);
    widgets::PhotoPicker* picker = openPicker();
    picker->setItemSelected(0, true);
    picker->cancel();
    TestClock::advance(1);
    EXPECT_EQ(presented(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(Paths::documents() + "/Image.png"));
}

TEST_F(PhotoImportTest, RefusedAccessShowsTheRefusedScreenInsteadOfThePicker) {
    struct Case {
        PhotoAccess::Status status;
        bool refused;
    };
    const QList<Case> cases = {{PhotoAccess::Status::Denied, true},
                               {PhotoAccess::Status::Restricted, true},
                               {PhotoAccess::Status::NotDetermined, false},
                               {PhotoAccess::Status::Authorized, false}};
    for (const Case& c : cases) {
        PhotoAccess::setPhotoLibraryStatus(c.status);
        list().btnImportImagesClicked();
        auto* nav = qobject_cast<ui::NavigationController*>(presented());
        ASSERT_NE(nav, nullptr);
        auto* refused = qobject_cast<LocationErorViewController*>(nav->topViewController());
        EXPECT_EQ(refused != nullptr, c.refused) << int(c.status);
        EXPECT_EQ(qobject_cast<widgets::PhotoPicker*>(nav->topViewController()) != nullptr, !c.refused);
        presented()->presentingViewController()->dismissViewControllerAnimated(false);
        UiDriver::flushDeletes();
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
    PhotoAccess::setPhotoLibraryStatus(PhotoAccess::Status::Denied);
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
        if (c.family == fnd::DeviceFamily::iPad) {
            EXPECT_EQ(nav->navigationBar()->barStyle(), ui::NavigationBar::Style::Black);
            EXPECT_EQ(nav->navigationBar()->tintColor(), QColor("#5193ce"));
        } else {
            EXPECT_EQ(nav->navigationBar()->tintColor(),
                      list().navigationController()->navigationBar()->tintColor());
        }
        const QString dir = QDir::currentPath() + "/screenshots";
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
    EXPECT_FALSE(list().startCameraControllerFromViewController());
    const auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0]->title().isEmpty());
    EXPECT_EQ(alerts[0]->message(), fnd::Localized::string("scan_cameraAlert_message"));
    EXPECT_EQ(presented(), nullptr);
}

TEST_F(PhotoImportTest, PickerScreenshots) {
    for (int i = 0; i < 7; ++i)
        makePhoto(QString("p%1.png").arg(i), {120 + 20 * i, 90}, QColor::fromHsv(i * 50, 180, 220));
    makeFile(library + "/clip.mov", QByteArray("movie"));
    const QString dir = QDir::currentPath() + "/screenshots";
    struct Device {
        fnd::DeviceFamily family;
        int height;
        const char* name;
    };
    for (const Device& d :
         {Device{fnd::DeviceFamily::iPad, 1024, "ipad"}, Device{fnd::DeviceFamily::iPhone, 568, "iphone"}}) {
        quit();
        useDevice(d.family, d.height);
        launch();
        widgets::PhotoPicker* picker = openPicker();
        ASSERT_NE(picker, nullptr);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(picker->pendingThumbnails(), 0);
        picker->setItemSelected(1, true);
        EXPECT_TRUE(
            UiDriver::screenshot(*delegate->window, dir + QString("/photo-picker-%1.png").arg(d.name)));
    }
}
