// Copies a tree of 2,000 files (1 GB in all, 20 folders) through the main list's paste,
// as the destination picker asks for it, next to `cp -r` of the same tree in the same run.
// The paste is started from the event loop, whose longest stall is printed too.
#include "BenchApp.h"
#include "BenchQuick.h"
#include "BenchStall.h"
#include "foundation/FileOps.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "library/MTViewController.h"
#include "shell/MTAppDelegate.h"
#include "ui/Animation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Fixed to 20 × 100 files, 1 GiB and 3 rounds, or 2 × 10 files, 4 MiB and 1 round in quick mode.
struct Sizes {
    int folders;
    int filesPerFolder;
    qint64 totalBytes;
    int rounds;
};

void makeTree(const QString& root, const Sizes& sizes) {
    // For example, 1 GiB over 2,000 files is about 536,870 bytes each.
    const qint64 average = sizes.totalBytes / (sizes.folders * sizes.filesPerFolder);
    // One random 1 MiB block seeded with 7 is shared by every file, so the data does not compress
    // and is the same on each run.
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator rng(7);
    rng.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
    for (int d = 0; d < sizes.folders; ++d) {
        const QString folder = QStringLiteral("%1/folder %2").arg(root).arg(d);
        QDir().mkpath(folder);
        for (int i = 0; i < sizes.filesPerFolder; ++i) {
            // Sizes from a quarter to about 1.7 times the average; about 1 GB in all.
            const qint64 size = average * (25 + ((i * 37) % sizes.filesPerFolder) * 3 / 2) / 100;
            QFile f(QStringLiteral("%1/file %2.bin").arg(folder).arg(i));
            f.open(QIODevice::WriteOnly);
            // The last write of a file takes only what is left, so sizes need not be whole blocks.
            for (qint64 left = size; left > 0; left -= block.size())
                f.write(block.constData(), std::min<qint64>(left, block.size()));
        }
    }
}

// Summed file sizes serve as the check that a copy is complete. Equal totals do not prove equal
// contents.
qint64 treeBytes(const QString& root) {
    qint64 total = 0;
    fnd::FileOps::walk(root, [&](const QFileInfo& fi) {
        if (fi.isFile())
            total += fi.size();
        return true;
    });
    return total;
}

double seconds(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

// The vector is taken by value because it is sorted in place. With 3 rounds, index 1 is the
// middle; with an even count, the upper of the two middle values is used.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char* argv[]) {
    // On the disk, not in memory: the home goes beside the build unless told otherwise.
    const bool quick = bench::isQuick(argc, argv);
    const Sizes sizes = quick ? Sizes{2, 10, qint64(4) << 20, 1} : Sizes{20, 100, qint64(1) << 30, 3};
    const BenchApp bench(argc, argv,
                         qEnvironmentVariable("BENCH_DIR", QDir::currentPath()) +
                             QStringLiteral("/copy-tree-XXXXXX"));
    const QString docs = fnd::Paths::documents();
    const QString source = docs + QStringLiteral("/Tree");
    makeTree(source, sizes);
    // Flushes the freshly written tree, so the first timed copy does not pay for its writeback.
    QProcess::execute(QStringLiteral("sync"), {});

    MTAppDelegate state;
    MTViewController list;
    list.setCurrentPath(docs);
    list.view();

    bool failed = false;
    // Fills the state the paste reads: the source list, DocumentType 0 and a cleared success flag.
    // It then posts PASTEDATA with the destination. The flag is read right after the post returns.
    const auto viaPaste = [&](const QString& destination) {
        QDir().mkpath(destination);
        state.arrCopyPathWithName = {source};
        state.DocumentType = 0;
        state.isSuccuessFullyCopied = false;
        fnd::NotificationCenter::defaultCenter().post(QStringLiteral("PASTEDATA"), destination);
        if (!state.isSuccuessFullyCopied) {
            std::fprintf(stderr, "paste failed\n");
            failed = true;
        }
    };
    // The trailing slash puts Tree inside `destination`, the same layout as the paste's `b/Tree`.
    const auto viaCp = [&](const QString& destination) {
        QDir().mkpath(destination);
        QProcess::execute(QStringLiteral("cp"),
                          {QStringLiteral("-r"), source, destination + QStringLiteral("/")});
    };

    // Never reset, so `longestMs` is the worst stall over every round.
    bench::StallWatch watch;
    // `done` is always true, so `drive` ends as soon as the paste call returns, and the time is
    // that call's time on the loop.
    const auto pasteFromTheLoop = [&](const QString& destination) {
        return bench::drive(
            watch, [&] { viaPaste(destination); }, [] { return true; });
    };
    std::vector<double> ours, anchor;
    for (int round = 0; round < sizes.rounds; ++round) {
        // Alternate the order so neither side always runs on a warmer cache.
        const QString a = docs + QStringLiteral("/cp-%1").arg(round),
                      b = docs + QStringLiteral("/paste-%1").arg(round);
        if (round % 2 == 0) {
            anchor.push_back(seconds([&] { viaCp(a); }));
            ours.push_back(pasteFromTheLoop(b));
        } else {
            ours.push_back(pasteFromTheLoop(b));
            anchor.push_back(seconds([&] { viaCp(a); }));
        }
        // Only the pasted copy is checked against the source.
        if (treeBytes(b + QStringLiteral("/Tree")) != treeBytes(source)) {
            std::fprintf(stderr, "the pasted tree differs from its source\n");
            failed = true;
        }
        // Both copies are removed and flushed, so the next round starts with no pending writeback.
        fnd::FileOps::removeRecursively(a);
        fnd::FileOps::removeRecursively(b);
        QProcess::execute(QStringLiteral("sync"), {});
    }
    std::printf("tree: %d files, %.0f MB\n", sizes.folders * sizes.filesPerFolder,
                treeBytes(source) / 1048576.0);
    std::printf("cp -r: %.3f s (median of %d)\n", median(anchor), sizes.rounds);
    std::printf("paste (copy): %.3f s (median of %d), longest loop stall %.1f ms\n", median(ours),
                sizes.rounds, watch.longestMs());
    // Above 1 means the paste was slower than `cp -r`.
    std::printf("ratio: %.2f\n", median(ours) / median(anchor));
    return failed ? 1 : 0;
}
