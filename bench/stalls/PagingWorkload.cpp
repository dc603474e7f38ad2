// Fast paging through many 12-megapixel photos in the image viewer, as a held arrow key
// turns the pages (one per frame), until the last page shows its picture.
#include "LaunchedApp.h"
#include "StallWorkload.h"

#include "BenchPhotos.h"
#include "foundation/Device.h"
#include "ui/NavigationController.h"
#include "viewers/ImageScrollView.h"
#include "viewers/ImageViewController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QTimer>

namespace {

// Pages through generated photos on a timer, one turn per tick, and is done once the last page is
// showing a decoded image.
class Paging : public StallWorkload {
  public:
    // 16 ms is about one frame at 60 Hz.
    static constexpr int kTurnMs = 16;

    // Uses 6 photos in quick mode and 200 otherwise.
    explicit Paging(bool quick) : m_count(quick ? 6 : 200) {}

    QString input() const override {
        return QStringLiteral("%1 photos of 4000x3000, a turn every %2 ms").arg(m_count).arg(kTurnMs);
    }
    bool prepare(const QString& scratch) override {
        const QString photos = scratch + QStringLiteral("/photos");
        QDir().mkpath(photos);
        m_paths = bench::makePhotos(photos, m_count, 3);
        // Prepare fails if fewer photos were made than asked for.
        if (m_paths.size() != m_count)
            return false;
        m_app = std::make_unique<LaunchedApp>();
        auto viewer = std::make_unique<ImageViewController>();
        viewer->arrImgCount = m_paths;
        m_viewer = viewer.get();
        m_app->delegate().navController->pushViewController(std::move(viewer), false);
        // Called in prepare, before the timer exists, so it stays outside the timed span.
        m_viewer->finishDecoding();
        m_turns.setInterval(kTurnMs);
        // Each tick turns one page. The timer stops once imgTag reaches the last index; with 6
        // photos, that is index 5.
        QObject::connect(&m_turns, &QTimer::timeout, [this] {
            m_viewer->loadNextImage();
            if (m_viewer->imgTag >= m_count - 1)
                m_turns.stop();
        });
        return true;
    }
    void start() override { m_turns.start(); }
    bool isDone() const override {
        // Not done while turns are still pending or before the last index is reached. It then also
        // needs that page to hold its picture, so the final decode is timed.
        if (m_turns.isActive() || m_viewer->imgTag != m_count - 1)
            return false;
        const ImageScrollView* page = m_viewer->visiblePageForIndex(m_viewer->imgTag);
        return page && page->hasImage();
    }
    // There is no outcome to check beyond the one isDone() already requires.
    bool succeeded(QString*) const override { return true; }
    QString plainName() const override {
        return QStringLiteral("the turns' own time and a screen-size decode of the last photo");
    }
    // Adds the time the turns themselves take, (count − 1) × 16 ms, to one decode. For 200 photos
    // that adds 199 × 16 ms, or 3.184 s.
    double plain() override {
        const QSize screen = fnd::Device::screenSize();
        const int edge = std::max(screen.width(), screen.height());
        QElapsedTimer clock;
        clock.start();
        QImageReader reader(m_paths.constLast());
        // Scales to fit the screen's longer edge while keeping the aspect ratio: 4000×3000 into a
        // 1920 edge gives 1920×1440.
        reader.setScaledSize(reader.size().scaled(edge, edge, Qt::KeepAspectRatio));
        if (reader.read().isNull())
            return -1;
        return double(clock.nsecsElapsed()) / 1e9 + (m_count - 1) * kTurnMs / 1000.0;
    }

  private:
    qsizetype m_count;
    QStringList m_paths;
    std::unique_ptr<LaunchedApp> m_app;
    ImageViewController* m_viewer = nullptr;
    QTimer m_turns;
};

const StallWorkloadRegistration registration(QStringLiteral("viewer-fast-paging"),
                                             [](bool quick) { return std::make_unique<Paging>(quick); });

} // namespace
