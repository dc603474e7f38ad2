// One keystroke's search over 100,000 files in 5,000 folders, next to
// `find Documents -iname '*text*'` over the same tree in the same run. Also measures how
// long starting a search keeps the caller (the GUI thread) busy while typing.
#include "BenchQuick.h"
#include "BenchTiming.h"
#include "foundation/FileSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Sizes {
    int topFolders = 50;
    int subFolders = 99; // 50 + 50 * 99 = 5,000 folders
    int filesPerFolder = 20;
    int runs = 7;
};

// 20 files in each folder; one name in ten holds "Text".
long makeTree(const QString& root, const Sizes& sizes) {
    // Counts only the files that could be opened for writing, so a failed create lowers the total
    // printed in the report but does not stop the build. With the default sizes the count is 5,000
    // folders times 20 files, or 100,000.
    long files = 0;
    auto fill = [&](const QString& folder, int seed) {
        QDir().mkpath(folder);
        for (int i = 0; i < sizes.filesPerFolder; ++i) {
            // Twenty consecutive values of seed + i hold exactly two multiples of ten, so each
            // folder gets two "Text" names whatever its seed. For example, seed 3 gives i = 7 and
            // i = 17. With the quick size of 10 files, each folder gets exactly one.
            const bool hit = (seed + i) % 10 == 0;
            // Gives names like "Folder 4/Sub 2/Text report 7.docx", using pdf when i is a multiple
            // of three. No folder name and no "report"/"Plain" part holds "text", so only the Text
            // files match either search.
            const QString name = QStringLiteral("%1/%2 report %3.%4")
                                     .arg(folder, hit ? QStringLiteral("Text") : QStringLiteral("Plain"))
                                     .arg(i)
                                     .arg(i % 3 == 0 ? QStringLiteral("pdf") : QStringLiteral("docx"));
            QFile f(name);
            // Opening for writing creates an empty file. The QFile closes it when it goes out of
            // scope.
            if (f.open(QIODevice::WriteOnly))
                ++files;
        }
    };
    // Advances once per folder, counting top folders and subfolders alike, so the hit positions
    // shift from one folder to the next.
    int seed = 0;
    for (int t = 0; t < sizes.topFolders; ++t) {
        const QString top = QStringLiteral("%1/Folder %2").arg(root).arg(t);
        fill(top, seed++);
        for (int s = 0; s < sizes.subFolders; ++s)
            fill(QStringLiteral("%1/Sub %2").arg(top).arg(s), seed++);
    }
    return files;
}

// Counts the matches as output lines, one path per line. It waits with no timeout and does not
// look at find's exit code.
qsizetype runFind(const QString& root) {
    QProcess find;
    find.start(QStringLiteral("find"), {root, QStringLiteral("-iname"), QStringLiteral("*text*")});
    find.waitForFinished(-1);
    return find.readAllStandardOutput().count('\n');
}

} // namespace

int main(int argc, char* argv[]) {
    // The quick tree has 2 top folders with 3 subfolders each, 8 folders of 10 files in all, and
    // it is timed once.
    const Sizes sizes = bench::isQuick(argc, argv) ? Sizes{2, 3, 10, 1} : Sizes{};
    QCoreApplication app(argc, argv);
    // The tree lives inside this temporary directory and is removed with it when main returns.
    QTemporaryDir home;
    const QString root = home.path() + QStringLiteral("/Documents");
    const long files = makeTree(root, sizes);

    fnd::FileSearch::Query query;
    query.root = root;
    query.text = QStringLiteral("text");
    // Neither a ".Private" folder nor a zip file exists in the tree, so these filters are
    // exercised without changing the hit count.
    query.skippedFolders = {root + QStringLiteral("/.Private")};
    query.excludedExtensions = {QStringLiteral("zip")};

    // This first run is untimed, so both timed searches start from warm file-system caches.
    runFind(root); // warm the caches for both
    qsizetype ourHits = 0;
    qsizetype findHits = 0;
    // Each side's hit count is the one from its last timed run.
    const double anchor = medianSeconds(sizes.runs, [&] { findHits = runFind(root); });
    const double ours = medianSeconds(sizes.runs, [&] { ourHits = fnd::FileSearch::find(query).size(); });

    // Typing: five keystrokes in a row, each starting a search that cancels the one before.
    fnd::FileSearch search;
    QStringList delivered;
    // Each delivery overwrites the last one, so only the final delivered list is kept.
    search.onFinished = [&](const QStringList& paths) { delivered = paths; };
    double longestStart = 0;
    const QString typed = QStringLiteral("text ");
    // Feeds the prefixes "t", "te", "tex", "text" and "text ", one start per keystroke.
    for (int i = 1; i <= typed.size(); ++i) {
        query.text = typed.left(i);
        QElapsedTimer t;
        t.start();
        search.start(query);
        // Measures only the time start() holds the caller, not the search itself.
        longestStart = std::max(longestStart, double(t.nsecsElapsed()) / 1e9);
    }
    // The last search must deliver before its hit count is printed.
    search.waitForPending();

    // The folder count is 50 × (99 + 1) = 5,000.
    std::printf("tree: %ld files in %d folders\n", files, sizes.topFolders * (sizes.subFolders + 1));
    std::printf("find -iname '*text*': %.4f s (%lld hits)\n", anchor, static_cast<long long>(findHits));
    std::printf("search \"text\": %.4f s (%lld hits)\n", ours, static_cast<long long>(ourHits));
    std::printf("longest wait of a keystroke on the caller: %.6f s (last search: %lld hits)\n", longestStart,
                static_cast<long long>(delivered.size()));
    // A ratio above 1 means the search was slower than find.
    std::printf("ratio: %.2f\n", ours / anchor);
    return 0;
}
