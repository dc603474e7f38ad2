// Writes 50 photos of 12 megapixels (4000 x 3000 JPEGs made here) into one PDF, one page
// each, the way the photo list saves, next to img2pdf on the same files in the same run.
// Also shows what QPdfWriter gives for the same pages (it encodes every picture again).
#include "BenchQuick.h"
#include "pdf/PdfPhoto.h"
#include "pdf/PhotoPdfWriter.h"

#include "BenchPhotos.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The box each photo is decoded into when picked; it only sets the screen-size preview, since the
// page keeps the photo's own file.
const QSize kBounds(1024, 1024);
// Page size in points, used by both writers, so the QPdfWriter pages match the ones written by
// PhotoPdfWriter.
const QSizeF kPage(768, 1024);

QStringList makePhotos(const QString& folder, int count) {
    return bench::makePhotos(folder, count, 2);
}

double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    const int kPhotos = bench::sized(bench::isQuick(argc, argv), 50, 3);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QStringList paths = makePhotos(dir.path(), kPhotos);
    // The comparison needs every photo, so any shortfall stops the run.
    if (paths.size() != kPhotos) {
        std::fprintf(stderr, "cannot make the photos\n");
        return 1;
    }
    // Total bytes of all input JPEGs, shown in MB by dividing by 1048576.
    qint64 input = 0;
    for (const QString& p : paths)
        input += QFileInfo(p).size();
    std::printf("photos: %d of 4000x3000, %.1f MB of JPEG\n", kPhotos, double(input) / 1048576.0);

    // Picking: each photo decoded at screen size, its file kept for the page.
    QElapsedTimer timer;
    timer.start();
    QList<pdf::PdfPhoto> photos;
    for (const QString& p : paths)
        photos << pdf::PdfPhoto::fromFile(p, kBounds);
    // The pick time covers only the decoding into PdfPhoto and is reported apart from the write
    // time.
    const double pick = seconds(timer);

    const QString ours = dir.filePath("ours.pdf");
    timer.restart();
    // The result carries ok and an error text; a failed write stops the run before any sizes are
    // compared.
    const auto result = pdf::PhotoPdfWriter::write(ours, photos, kPage, QStringLiteral("Create With bench"));
    const double write = seconds(timer);
    if (!result.ok) {
        std::fprintf(stderr, "write failed: %s\n", qPrintable(result.error));
        return 1;
    }
    const qint64 oursSize = QFileInfo(ours).size();

    // The same pages through QPdfWriter, for comparison.
    const QString qt = dir.filePath("qt.pdf");
    timer.restart();
    {
        QPdfWriter writer(qt);
        // At 72 dots per inch one painter unit is one point, so the kPage coordinates below draw
        // in page points.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(kPage, QPageSize::Point));
        writer.setPageMargins({0, 0, 0, 0});
        QPainter painter(&writer);
        for (int i = 0; i < photos.size(); ++i) {
            if (i > 0)
                writer.newPage();
            // Each photo is decoded again at full size here, and that decode counts toward the
            // QPdfWriter time.
            const QImage full(paths[i]);
            // Keeping the aspect ratio, a 4:3 photo fits the 768x1024 page as 768x576, then is
            // centred at x 0 and y (1024 - 576) / 2 = 224.
            const QSizeF fitted = QSizeF(photos[i].size()).scaled(kPage, Qt::KeepAspectRatio);
            painter.drawImage(
                QRectF(QPointF((kPage.width() - fitted.width()) / 2, (kPage.height() - fitted.height()) / 2),
                       fitted),
                full);
        }
    }
    const double qtTime = seconds(timer);
    const qint64 qtSize = QFileInfo(qt).size();

    // img2pdf is found on the search path; without it there is no anchor to compare against.
    const QString img2pdf = QStandardPaths::findExecutable(QStringLiteral("img2pdf"));
    if (img2pdf.isEmpty()) {
        std::fprintf(stderr, "img2pdf is not installed (scripts/install-deps.sh)\n");
        return 1;
    }
    const QString theirs = dir.filePath("img2pdf.pdf");
    QProcess process;
    timer.restart();
    process.start(img2pdf, QStringList(paths) << QStringLiteral("-o") << theirs);
    // The wait is capped at 600000 ms, ten minutes, and the timer also counts the process
    // start-up.
    process.waitForFinished(600000);
    const double anchor = seconds(timer);
    if (process.exitCode() != 0) {
        std::fprintf(stderr, "img2pdf failed: %s\n", process.readAllStandardError().constData());
        return 1;
    }
    const qint64 anchorSize = QFileInfo(theirs).size();

    std::printf("pick (decode at screen size, keep the JPEG): %.2f s\n", pick);
    std::printf("ours write: %.2f s, %.1f MB\n", write, double(oursSize) / 1048576.0);
    std::printf("QPdfWriter (encodes again): %.2f s, %.1f MB\n", qtTime, double(qtSize) / 1048576.0);
    std::printf("img2pdf: %.2f s, %.1f MB\n", anchor, double(anchorSize) / 1048576.0);
    std::printf("time, ours write / img2pdf:\n");
    // Below 1 means our writer took less time than img2pdf on the same photos.
    std::printf("ratio: %.2f\n", write / anchor);
    std::printf("size, ours / img2pdf:\n");
    std::printf("ratio: %.2f\n", double(oursSize) / double(anchorSize));
    return 0;
}
