// Pages through 200 photos of 12 megapixels (4000 x 3000 JPEGs made here) in the image
// viewer, waiting after each turn until the new page shows its picture, next to a plain
// loop that decodes each photo at screen size with QImageReader::setScaledSize alone.
// A pause between turns stands for the user looking at the picture; a second run turns
// back without pausing. The longest stall of the event loop while paging is printed too.
#include "BenchQuick.h"
#include "BenchStall.h"
#include "foundation/Device.h"
#include "foundation/Paths.h"
#include "imaging/ImagePrefetcher.h"
#include "ui/Animation.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"
#include "viewers/ImageScrollView.h"
#include "viewers/ImageViewController.h"

#include "BenchPhotos.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Peak resident memory in MB (VmHWM).
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

QStringList makePhotos(const QString& folder, int count) {
    return bench::makePhotos(folder, count, 3);
}

void pause(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool quick = bench::isQuick(argc, argv);
    const int kPhotos = bench::sized(quick, 200, 6);
    const int kPauseMs = bench::sized(quick, 150, 20);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    fnd::Paths::setHome(home.path());
    fnd::Device::configure(fnd::DeviceFamily::iPad, 1024);
    ui::Animation::setInstant(true);
    const QStringList paths = makePhotos(fnd::Paths::documents(), kPhotos);
    if (paths.isEmpty())
        return 1;
    const int box = 1024;

    // Anchor: decode each photo at screen size, one after the other.
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i < kPhotos; ++i) {
        QImageReader reader(paths[i]);
        reader.setScaledSize(reader.size().scaled(box, box, Qt::KeepAspectRatio));
        const QImage image = reader.read();
        if (image.isNull())
            return 1;
    }
    const double anchorPerTurn = double(timer.nsecsElapsed()) / 1e6 / (kPhotos - 1);

    // Ours: turn pages in the viewer; the wait is until the new page shows its picture.
    ui::Window window;
    auto nav = std::make_unique<ui::NavigationController>(std::make_unique<ui::ViewController>());
    ui::NavigationController* stack = nav.get();
    window.setRootViewController(std::move(nav));
    window.makeKeyAndVisible();
    auto screen = std::make_unique<ImageViewController>();
    screen->arrImgCount = paths;
    ImageViewController* viewer = screen.get();
    stack->pushViewController(std::move(screen), false);
    viewer->finishDecoding();
    const auto waitForShownPicture = [viewer] {
        for (;;) {
            ImageScrollView* page = viewer->visiblePageForIndex(viewer->imgTag);
            if (page && page->hasImage())
                return;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    };
    bench::StallWatch watch;
    watch.start();
    double waited = 0;
    double worst = 0;
    for (int i = 1; i < kPhotos; ++i) {
        pause(kPauseMs);
        timer.restart();
        viewer->loadNextImage();
        waitForShownPicture();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        waited += ms;
        worst = qMax(worst, ms);
    }
    const double oursPerTurn = waited / (kPhotos - 1);

    // Back again without pausing: each turn waits for a decode the prefetch has only begun.
    double rapid = 0;
    for (int i = kPhotos - 2; i >= 0; --i) {
        timer.restart();
        viewer->loadPreviousImage();
        waitForShownPicture();
        rapid += double(timer.nsecsElapsed()) / 1e6;
    }
    const double rapidPerTurn = rapid / (kPhotos - 1);
    watch.stop();
    const double peak = peakMegabytes();

    std::printf("photos: %d of 4000x3000, screen box %d, pause %d ms between turns\n", kPhotos, box,
                kPauseMs);
    std::printf("anchor: %.2f ms per decode at screen size\n", anchorPerTurn);
    std::printf("viewer: %.2f ms mean wait per page turn, %.2f ms worst\n", oursPerTurn, worst);
    std::printf("viewer, turning without a pause: %.2f ms mean wait per page turn\n", rapidPerTurn);
    std::printf("viewer paging: longest loop stall %.1f ms\n", watch.longestMs());
    std::printf("peak memory: %.0f MB\n", peak);
    std::printf("ratio: %.2f\n", oursPerTurn / anchorPerTurn);
    std::printf("ratio: %.2f\n", rapidPerTurn / anchorPerTurn);
    return 0;
}
