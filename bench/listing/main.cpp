// Lists a folder of 10,000 files and 1,000 sub-folders (10 entries each) the way the main
// list does, including its first table layout, next to a bare scan doing one stat per
// entry and one directory read per sub-folder (the floor). Also the longest stall of the
// event loop while the list relists from the loop, as it does on every appearance.
#include "BenchApp.h"
#include "BenchQuick.h"
#include "BenchStall.h"
#include "BenchTiming.h"
#include "foundation/Paths.h"
#include "library/MTViewController.h"
#include "ui/Animation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace {

struct Sizes {
    int files;
    int folders;
    int runs;
};

void makeTree(const QString& root, const Sizes& sizes) {
    QDir().mkpath(root);
    for (int i = 0; i < sizes.files; ++i) {
        QFile f(QStringLiteral("%1/file %2.pdf").arg(root).arg(i, 5, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
        f.resize(1000 + i);
    }
    for (int d = 0; d < sizes.folders; ++d) {
        const QString sub = QStringLiteral("%1/folder %2").arg(root).arg(d, 4, 10, QLatin1Char('0'));
        QDir().mkpath(sub);
        for (int j = 0; j < 10; ++j) {
            QFile f(QStringLiteral("%1/%2.txt").arg(sub).arg(j));
            f.open(QIODevice::WriteOnly);
        }
    }
}

// One directory read, one stat per entry, one directory read per sub-folder.
long floorScan(const QByteArray& root) {
    long seen = 0;
    DIR* dir = opendir(root.constData());
    const int fd = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
            continue;
        struct stat st;
        if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        ++seen;
        if (S_ISDIR(st.st_mode)) {
            DIR* sub = opendir((root + '/' + e->d_name).constData());
            while (readdir(sub))
                ++seen;
            closedir(sub);
        }
    }
    closedir(dir);
    return seen;
}

} // namespace

int main(int argc, char* argv[]) {
    const bool quick = bench::isQuick(argc, argv);
    const Sizes sizes = quick ? Sizes{1000, 100, 1} : Sizes{10000, 1000, 7};
    const BenchApp bench(argc, argv);
    const QString root = fnd::Paths::documents() + QStringLiteral("/Big");
    makeTree(root, sizes);
    const QByteArray rootBytes = QFile::encodeName(root);

    MTViewController list;
    list.setCurrentPath(root);
    QWidget* view = list.view();
    view->resize(768, 960);
    view->show();

    floorScan(rootBytes); // warm the caches for both
    const double floor = medianSeconds(sizes.runs, [&] { floorScan(rootBytes); });
    const auto relist = [&] {
        list.getAlltheFilesAndFolderFromDirectory();
        view->grab(); // the first layout and paint of the visible rows
    };
    const double ours = medianSeconds(sizes.runs, relist);
    bench::StallWatch watch;
    for (int i = 0; i < sizes.runs; ++i)
        bench::drive(watch, relist, [] { return true; });
    std::printf("entries: %lld folders, %lld files\n", static_cast<long long>(list.folderEntries().size()),
                static_cast<long long>(list.fileEntries().size()));
    std::printf("floor (scan + stat + count): %.4f s\n", floor);
    std::printf("main list (listing + sort + first layout): %.4f s\n", ours);
    std::printf("main list relisting from the loop: longest loop stall %.1f ms\n", watch.longestMs());
    std::printf("ratio: %.2f\n", ours / floor);
    return 0;
}
