// Copies a tree of 2,000 files (1 GB in all, 20 folders) through the main list's paste,
// as the destination picker asks for it, next to `cp -r` of the same tree in the same run.
#include "BenchApp.h"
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
constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 100;
constexpr qint64 kTotalBytes = qint64(1) << 30;

void makeTree(const QString& root) {
    const qint64 average = kTotalBytes / (kFolders * kFilesPerFolder);
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator rng(7);
    rng.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
    for (int d = 0; d < kFolders; ++d) {
        const QString folder = QStringLiteral("%1/folder %2").arg(root).arg(d);
        QDir().mkpath(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            // Sizes from a quarter to about 1.7 times the average; about 1 GB in all.
            const qint64 size = average * (25 + ((i * 37) % kFilesPerFolder) * 3 / 2) / 100;
            QFile f(QStringLiteral("%1/file %2.bin").arg(folder).arg(i));
            f.open(QIODevice::WriteOnly);
            for (qint64 left = size; left > 0; left -= block.size())
                f.write(block.constData(), std::min<qint64>(left, block.size()));
        }
    }
}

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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char* argv[]) {
    // On the disk, not in memory: the home goes beside the build unless told otherwise.
    const BenchApp bench(argc, argv,
                         qEnvironmentVariable("BENCH_DIR", QDir::currentPath()) +
                             QStringLiteral("/copy-tree-XXXXXX"));
    const QString docs = fnd::Paths::documents();
    const QString source = docs + QStringLiteral("/Tree");
    makeTree(source);
    QProcess::execute(QStringLiteral("sync"), {});

    MTAppDelegate state;
    MTViewController list;
    list.setCurrentPath(docs);
    list.view();

    const auto viaPaste = [&](const QString& destination) {
        QDir().mkpath(destination);
        state.arrCopyPathWithName = {source};
        state.DocumentType = 0;
        state.isSuccuessFullyCopied = false;
        fnd::NotificationCenter::defaultCenter().post(QStringLiteral("PASTEDATA"), destination);
        if (!state.isSuccuessFullyCopied)
            std::fprintf(stderr, "paste failed\n");
    };
    const auto viaCp = [&](const QString& destination) {
        QDir().mkpath(destination);
        QProcess::execute(QStringLiteral("cp"),
                          {QStringLiteral("-r"), source, destination + QStringLiteral("/")});
    };

    std::vector<double> ours, anchor;
    for (int round = 0; round < 3; ++round) {
        // Alternate the order so neither side always runs on a warmer cache.
        const QString a = docs + QStringLiteral("/cp-%1").arg(round),
                      b = docs + QStringLiteral("/paste-%1").arg(round);
        if (round % 2 == 0) {
            anchor.push_back(seconds([&] { viaCp(a); }));
            ours.push_back(seconds([&] { viaPaste(b); }));
        } else {
            ours.push_back(seconds([&] { viaPaste(b); }));
            anchor.push_back(seconds([&] { viaCp(a); }));
        }
        if (treeBytes(b + QStringLiteral("/Tree")) != treeBytes(source))
            std::fprintf(stderr, "the pasted tree differs from its source\n");
        fnd::FileOps::removeRecursively(a);
        fnd::FileOps::removeRecursively(b);
        QProcess::execute(QStringLiteral("sync"), {});
    }
    std::printf("tree: %d files, %.0f MB\n", kFolders * kFilesPerFolder, treeBytes(source) / 1048576.0);
    std::printf("cp -r: %.3f s (median of 3)\n", median(anchor));
    std::printf("paste (copy): %.3f s (median of 3)\n", median(ours));
    std::printf("ratio: %.2f\n", median(ours) / median(anchor));
    return 0;
}
