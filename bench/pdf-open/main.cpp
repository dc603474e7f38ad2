// Opening a 1,000-page document in the viewer and turning its pages, next to QtPdf
// rendering the same pages directly (the floor). BENCH_BREAKDOWN=1 adds where the time goes.
// Also the longest stall of the event loop while the viewer opens and turns pages.
#include "BenchQuick.h"
#include "BenchStall.h"
#include "pdf/PageRenderCache.h"
#include "pdf/PageTurnAnimator.h"
#include "pdf/PdfPageView.h"
#include "pdf/PdfViewDocument.h"
#include "pdf/PdfViewerWidget.h"

#include "foundation/Localized.h"
#include "foundation/Paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

void writeDocument(const QString& path, int pages) {
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter p(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        font.setPixelSize(26);
        p.setFont(font);
        p.drawText(60, 80, QStringLiteral("Chapter %1").arg(i + 1));
        font.setPixelSize(11);
        p.setFont(font);
        for (int line = 0; line < 48; ++line)
            p.drawText(
                60, 120 + line * 14,
                QStringLiteral(
                    "Line %1 of page %2: the quick brown fox jumps over the lazy dog, again and again.")
                    .arg(line + 1)
                    .arg(i + 1));
        p.drawRect(60, 800 - 90, 200, 60);
        p.drawEllipse(300, 800 - 90, 120, 60);
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

void settle() {
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    const bool quick = bench::isQuick(argc, argv);
    const int kPages = bench::sized(quick, 1000, 20);
    const int kOpenRuns = bench::sized(quick, 15, 1);
    const int kTurns = bench::sized(quick, 60, 5);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    fnd::Paths::setHome(home.path());
    fnd::Localized::load();
    pdf::PageTurnAnimator::setInstant(true); // the slide itself is a fixed 0.3 s by design
    const QString path = home.path() + "/Thousand.pdf";
    QElapsedTimer made;
    made.start();
    writeDocument(path, kPages);
    std::printf("fixture: %d pages written in %.0f ms\n", kPages, msSince(made));

    // The size the viewer gives a page on a 768x1024 window.
    QSize box;
    {
        pdf::PdfViewDocument doc(path);
        pdf::PdfViewerWidget viewer(&doc);
        viewer.resize(768, 1024);
        viewer.show();
        settle();
        box = viewer.pageView()->cache().targetSize();
    }
    auto fitted = [&](QPdfDocument& d, int page) {
        return d.pagePointSize(page).scaled(QSizeF(box), Qt::KeepAspectRatio).toSize();
    };

    // Open to first page: floor = load + render page 1.
    std::vector<double> floorOpen, ourOpen;
    auto openFloor = [&] {
        QElapsedTimer t;
        t.start();
        QPdfDocument d;
        d.load(path);
        const QImage image = d.render(0, fitted(d, 0));
        floorOpen.push_back(msSince(t));
        return !image.isNull();
    };
    auto openOurs = [&] {
        QFile::remove(pdf::PdfDocumentState::statePath(path));
        QElapsedTimer t;
        t.start();
        pdf::PdfViewDocument doc(path);
        pdf::PdfViewerWidget viewer(&doc);
        viewer.resize(768, 1024);
        viewer.show();
        // The whole screen painted into a window-sized surface, first page included.
        QImage surface(viewer.size(), QImage::Format_ARGB32_Premultiplied);
        viewer.render(&surface);
        ourOpen.push_back(msSince(t));
        return true;
    };
    // Interleaved, after one warm-up of each, so both see the same machine and file cache.
    if (!openFloor() || !openOurs())
        return 1;
    floorOpen.clear();
    ourOpen.clear();
    for (int run = 0; run < kOpenRuns; ++run)
        if (!openFloor() || !openOurs())
            return 1;
    // The same opening started from the loop, as a tap does, for the loop's longest stall.
    bench::StallWatch watch;
    if (bench::drive(
            watch, [&] { openOurs(); }, [] { return true; }) < 0)
        return 1;
    ourOpen.pop_back();

    // Page turns: floor = render the next page; ours = turn and paint, with the viewer's
    // idle-time prefetch run between turns as a reader's pause would allow.
    std::vector<double> floorTurn, ourTurn, ourTurnAll;
    {
        QPdfDocument d;
        d.load(path);
        for (int i = 1; i <= kTurns; ++i) {
            QElapsedTimer t;
            t.start();
            const QImage image = d.render(i, fitted(d, i));
            floorTurn.push_back(msSince(t));
        }
    }
    {
        pdf::PdfViewDocument doc(path);
        pdf::PdfViewerWidget viewer(&doc);
        viewer.resize(768, 1024);
        viewer.show();
        QImage surface(viewer.size(), QImage::Format_ARGB32_Premultiplied);
        viewer.render(&surface);
        settle();
        pdf::PdfPageView* view = viewer.pageView();
        watch.start();
        double turnOnly = 0, paintOnly = 0;
        for (int i = 1; i <= kTurns; ++i) {
            QElapsedTimer t;
            t.start();
            viewer.nextPage();
            turnOnly += msSince(t);
            view->render(&surface); // the page as it is painted on screen
            paintOnly += msSince(t);
            ourTurn.push_back(msSince(t));
            settle();
            ourTurnAll.push_back(msSince(t));
        }
        watch.stop();
        if (qEnvironmentVariableIsSet("BENCH_BREAKDOWN"))
            std::printf("breakdown: turn %.2f ms, turn+paint %.2f ms per page\n", turnOnly / kTurns,
                        paintOnly / kTurns);
        std::printf("renders for %d turns: %d (cache keeps %lld pages)\n", kTurns,
                    view->cache().renderCount(), static_cast<long long>(view->cache().cachedPages().size()));
    }

    const double fo = median(floorOpen), oo = median(ourOpen);
    const double ft = median(floorTurn), ot = median(ourTurn), ota = median(ourTurnAll);
    std::printf("page box: %dx%d px\n", box.width(), box.height());
    std::printf("open to first page   floor (QtPdf load + render): %7.2f ms   viewer (document + screen "
                "painted): %7.2f ms\n",
                fo, oo);
    std::printf("page turn (wait)     floor (QtPdf render):         %7.2f ms   viewer (turn + paint):        "
                "      %7.2f ms\n",
                ft, ot);
    std::printf("page turn (all work) floor (QtPdf render):         %7.2f ms   viewer (incl. idle prefetch): "
                "      %7.2f ms\n",
                ft, ota);
    std::printf("viewer opening and turning pages: longest loop stall %.1f ms\n", watch.longestMs());
    std::printf("ratio: %.2f\n", oo / fo);
    std::printf("ratio: %.2f\n", ot / ft);
    std::printf("ratio: %.2f\n", ota / ft);
    return 0;
}
