// Photos picked for a PDF: the user picks many 12-megapixel photos in the photo picker of the
// PDF-from-photos list and taps Done; each becomes a row of the list.
#include "LaunchedApp.h"
#include "StallWorkload.h"

#include "BenchPhotos.h"
#include "foundation/Device.h"
#include "photos/PhotoAlbum.h"
#include "ui/NavigationController.h"
#include "viewers/CreatePdfViewController.h"
#include "widgets/PhotoPicker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>

namespace {

// Opens the PDF-from-photos list and its photo picker, then hands the picker all generated photos
// as if Done were tapped. It is done when the delegate holds a PDF photo for each one.
class PdfPhotos : public StallWorkload {
  public:
    // Uses 4 photos in quick mode and 200 otherwise.
    explicit PdfPhotos(bool quick) : m_count(quick ? 4 : 200) {}

    QString input() const override { return QStringLiteral("%1 photos of 4000x3000 picked").arg(m_count); }
    bool prepare(const QString& scratch) override {
        const QString photos = scratch + QStringLiteral("/photos");
        QDir().mkpath(photos);
        // The photo count is checked only at the end of prepare, after the application is up.
        m_paths = bench::makePhotos(photos, m_count, 3);
        // The picker's own album stays empty: its thumbnails would only add work of their own.
        const QString album = scratch + QStringLiteral("/album");
        QDir().mkpath(album);
        // Points the picker's album at the empty folder before the application launches.
        photos::PhotoAlbum::setFolder(album);
        m_app = std::make_unique<LaunchedApp>();
        auto list = std::make_unique<CreatePdfViewController>();
        m_list = list.get();
        m_app->delegate().navController->pushViewController(std::move(list), false);
        // Taps the import button to open the picker. Prepare fails if no picker appeared or if
        // photos are missing.
        m_list->btnImportImagesClicked(m_list->btnAdd);
        return m_paths.size() == m_count && m_list->photoPicker();
    }
    void start() override {
        // Each path becomes a photo entry, in the order the photos were made.
        QList<widgets::PickedMedia> picked;
        for (const QString& path : m_paths)
            picked.append({widgets::PickedMedia::Kind::Photo, path});
        widgets::PhotoPicker* picker = m_list->photoPicker();
        // Calls the picker's Done handler with the picker itself and the picked list, as a tap on
        // Done does.
        picker->onDone(picker, picked);
    }
    // Done once the delegate's list holds at least as many photos as were picked.
    bool isDone() const override { return m_app->delegate().arrPDFimage.size() >= m_count; }
    bool succeeded(QString* why) const override {
        // Fails on any photo that was not read; the count itself is not compared again here.
        for (const pdf::PdfPhoto& photo : m_app->delegate().arrPDFimage)
            if (photo.isNull()) {
                *why = QStringLiteral("a photo was not read");
                return false;
            }
        return true;
    }
    QString plainName() const override { return QStringLiteral("decode of each at screen size"); }
    // Decodes each photo in turn at screen size and returns the total. The first failed read makes
    // the result -1.
    double plain() override {
        const QSize screen = fnd::Device::screenSize();
        const int edge = std::max(screen.width(), screen.height());
        QElapsedTimer clock;
        clock.start();
        for (const QString& path : m_paths) {
            QImageReader reader(path);
            reader.setScaledSize(reader.size().scaled(edge, edge, Qt::KeepAspectRatio));
            if (reader.read().isNull())
                return -1;
        }
        return double(clock.nsecsElapsed()) / 1e9;
    }

  private:
    qsizetype m_count;
    QStringList m_paths;
    std::unique_ptr<LaunchedApp> m_app;
    CreatePdfViewController* m_list = nullptr;
};

const StallWorkloadRegistration registration(QStringLiteral("pdf-photos-pick"),
                                             [](bool quick) { return std::make_unique<PdfPhotos>(quick); });

} // namespace
