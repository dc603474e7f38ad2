// Opens a 10 MB note in the editor (read, check the encoding, choose the wrapping, lay out and
// paint the first screen, then jump to the middle and paint again) next to a bare plain-text
// widget given the same file (the floor). Also the longest stall of the event loop while the
// editor opens the note from the loop.
#include "BenchApp.h"
#include "BenchQuick.h"
#include "BenchStall.h"
#include "BenchTiming.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/TextView.h"
#include "viewers/TextFileViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void makeNote(const QString& path, qint64 size) {
    QByteArray text;
    text.reserve(size + 200);
    int n = 0;
    while (text.size() < size)
        text += QByteArray("Line ") + QByteArray::number(++n) +
                " of a long note: the quick brown fox jumps over the lazy dog — ünïcödé.\n";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

// First screen, then the middle of the note.
void paintAndScroll(QPlainTextEdit& edit) {
    edit.grab();
    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum() / 2);
    edit.grab();
}

} // namespace

int main(int argc, char* argv[]) {
    const bool quick = bench::isQuick(argc, argv);
    const int runs = bench::sized(quick, 5, 1);
    const BenchApp bench(argc, argv);
    const QString path = fnd::Paths::documents() + QStringLiteral("/big.txt");
    makeNote(path, bench::sized<qint64>(quick, 10 * 1024 * 1024, 256 * 1024));

    const double floor = medianSeconds(runs, [&] {
        QPlainTextEdit edit;
        edit.resize(768, 960);
        edit.show();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        edit.setPlainText(QString::fromUtf8(f.readAll()));
        paintAndScroll(edit);
    });
    qsizetype shown = 0;
    const double ours = medianSeconds(runs, [&] {
        TextFileViewController editor;
        editor.setStrFilePath(path);
        QWidget* view = editor.view();
        view->resize(768, 960);
        view->show();
        editor.beginAppearanceTransition(true, false);
        editor.endAppearanceTransition();
        // A note this large is read on the next turn of the run loop, behind the busy panel.
        while (fnd::RunLoop::pendingCount() > 0 && editor.txtView->text().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        paintAndScroll(*editor.txtView);
        shown = editor.txtView->text().size();
    });
    bench::StallWatch watch;
    for (int i = 0; i < runs; ++i) {
        TextFileViewController editor;
        editor.setStrFilePath(path);
        QWidget* view = editor.view();
        view->resize(768, 960);
        view->show();
        const double opened = bench::drive(
            watch,
            [&] {
                editor.beginAppearanceTransition(true, false);
                editor.endAppearanceTransition();
            },
            [&] { return !editor.txtView->text().isEmpty(); });
        if (opened < 0) {
            std::fprintf(stderr, "the note never showed\n");
            return 1;
        }
    }
    std::printf("note: %lld bytes, %lld characters shown\n", static_cast<long long>(QFile(path).size()),
                static_cast<long long>(shown));
    std::printf("floor (read + plain-text widget + two paints): %.4f s\n", floor);
    std::printf("editor (read + encoding check + wrap choice + two paints): %.4f s\n", ours);
    std::printf("editor opening the note from the loop: longest loop stall %.1f ms\n", watch.longestMs());
    std::printf("ratio: %.2f\n", ours / floor);
    return 0;
}
