// Zips and unzips a tree of files with ZipTool and with Info-ZIP's zip/unzip, and extracts a
// stored RAR with RarReader and with bsdtar, all on the same data in the same run.
//   bench_archive [--files N] [--mb TOTAL] [--big-gb G] [--dir WORKDIR] [--runs R] [--only zip|unzip|rar|big]
//                 [--quick]
// Defaults: 2000 files, 1024 MB, a 5 GB single-file archive for the memory check, 2 runs.
// Quick: 20 files, 4 MB, a 16 MB single file, 1 run.
#include "BenchQuick.h"
#include "archive/RarReader.h"
#include "archive/ZipTool.h"
#include "foundation/FileOps.h"
#include "support/RarV4Writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sys/resource.h>

namespace {
// Settings for one run; the defaults are the full benchmark, and --quick replaces all of them at
// once.
struct Options {
    int files = 2000;
    qint64 totalMb = 1024;
    qint64 bigBytes = qint64(5) << 30;
    int runs = 2;
    QString dir;
    QString only; // run just this workload: zip, unzip or rar
};

Options parse(const QStringList& args) {
    Options o;
    // --quick is looked for first, so any other flag overrides its value wherever it appears in
    // the list.
    if (args.contains(QStringLiteral("--quick")))
        o = Options{20, 4, qint64(16) << 20, 1, {}, {}};
    // Index 0 is the program name; each flag takes the following argument as its value, so a flag
    // in the last position is ignored.
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        // --quick takes no value, so the index is not moved past a second argument for it.
        if (key == QLatin1String("--quick"))
            continue;
        ++i;
        // Values go through QString::toInt and toLongLong, which give 0 for text that does not
        // parse; --big-gb is shifted by 30, so 2 becomes 2147483648 bytes.
        if (key == QLatin1String("--files"))
            o.files = value.toInt();
        else if (key == QLatin1String("--mb"))
            o.totalMb = value.toLongLong();
        else if (key == QLatin1String("--big-gb"))
            o.bigBytes = value.toLongLong() << 30;
        else if (key == QLatin1String("--runs"))
            o.runs = std::max(1, value.toInt());
        else if (key == QLatin1String("--dir"))
            o.dir = value;
        else if (key == QLatin1String("--only"))
            o.only = value;
    }
    return o;
}

// Half the files are text-like (deflate shrinks them about 3x), half random bytes.
qint64 makeTree(const QString& root, const Options& o) {
    // A fixed seed makes the tree the same bytes on every run, so results from separate runs
    // compare.
    std::mt19937_64 rng(42);
    const char* words[] = {"document ", "library ", "page ", "reader ", "folder ",  "archive ",
                           "the ",      "of ",      "and ",  "zip ",    "chapter ", "index ",
                           "\n",        "notes ",   "1984 ", "quick "};
    // Sizes are drawn in [average/2, 3*average/2), so the tree totals about totalMb: with the
    // defaults, average is 1073741824 / 2000 = 536870 bytes per file.
    const qint64 average = o.totalMb * 1024 * 1024 / o.files;
    qint64 total = 0;
    QByteArray buffer;
    for (int i = 0; i < o.files; ++i) {
        // The files spread over 40 groups with 3 subfolders each; since 40 and 3 share no factor,
        // all 120 folders get files once there are at least 120 files.
        const QString folder = QStringLiteral("%1/group %2/sub %3").arg(root).arg(i % 40).arg(i % 3);
        QDir().mkpath(folder);
        const qint64 size = average / 2 + qint64(rng() % quint64(average));
        QFile f(QStringLiteral("%1/file %2.%3")
                    .arg(folder)
                    .arg(i)
                    .arg(i % 2 ? QStringLiteral("bin") : QStringLiteral("txt")));
        if (!f.open(QIODevice::WriteOnly))
            return -1;
        // Each file is filled in chunks of at most 1 MiB, so the buffer stays small whatever the
        // file size.
        for (qint64 left = size; left > 0;) {
            const qint64 n = std::min<qint64>(left, 1 << 20);
            buffer.resize(n);
            // Odd-numbered files (.bin) get random 64-bit words, which deflate cannot shrink; even
            // ones (.txt) get words from the list above.
            if (i % 2) {
                for (qint64 k = 0; k + 8 <= n; k += 8) {
                    const quint64 r = rng();
                    memcpy(buffer.data() + k, &r, 8);
                }
            } else {
                qint64 k = 0;
                while (k < n) {
                    const char* w = words[rng() % 16];
                    // A word is cut short at the chunk end, and the next chunk starts a fresh
                    // word.
                    for (; *w && k < n; ++w)
                        buffer[k++] = *w;
                }
            }
            f.write(buffer.constData(), n);
            left -= n;
        }
        total += size;
    }
    // Returns the bytes written in all, or -1 when a file could not be created.
    return total;
}

// Wall time of work in seconds; its success goes to ok when a pointer is given.
double seconds(const std::function<bool()>& work, bool* ok = nullptr) {
    QElapsedTimer t;
    t.start();
    const bool good = work();
    if (ok)
        *ok = good;
    return t.nsecsElapsed() / 1e9;
}

bool runTool(const QString& program, const QStringList& args, const QString& cwd = {}) {
    QProcess p;
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    // The tool's stderr shows in the benchmark's output while stdout is dropped, so error messages
    // stay visible without the usual chatter.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    // Waits without a timeout; success needs a normal exit with code 0, and a program that fails
    // to start gives false.
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

double peakRssMb() {
    rusage usage{};
    // RUSAGE_SELF covers this process only, not the zip, unzip and bsdtar children, which is why
    // the peak is reported as ours; on Linux ru_maxrss is in kilobytes, so dividing by 1024 gives
    // MB.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

// One comparison: our code against an outside tool doing the same job, each preceded by reset so
// it starts from the same state.
struct Workload {
    const char* name;
    std::function<bool()> ours;
    std::function<bool()> anchor;
    std::function<void(int which)> reset; // before each run: 0 ours, 1 the anchor
    const char* anchorName;
};

QString g_only;
bool g_failed = false;

void measure(const Workload& w, int runs, qint64 bytes) {
    // When --only names another workload, ours still runs once, untimed, because later workloads
    // read what it leaves behind, such as ourZip for unzip.
    if (!g_only.isEmpty() && g_only != QLatin1String(w.name)) {
        w.reset(0);
        if (w.ours())
            return;
        std::printf("  %s: ours FAILED\n", w.name);
        g_failed = true;
        return;
    }
    // Lowest time per side over all runs, index 0 ours and 1 the anchor.
    double best[2] = {1e18, 1e18};
    for (int r = 0; r < runs; ++r) {
        for (int turn = 0; turn < 2; ++turn) {
            // Run 0 goes ours then anchor, run 1 anchor then ours, so warm caches do not favour
            // the same side every time.
            const int which = (turn + r) % 2; // alternate who goes first
            w.reset(which);
            bool ok = false;
            const double s = seconds(which == 0 ? w.ours : w.anchor, &ok);
            if (!ok) {
                std::printf("  %s: %s FAILED\n", w.name, which == 0 ? "ours" : w.anchorName);
                g_failed = true;
            }
            best[which] = std::min(best[which], s);
        }
    }
    const double mb = bytes / 1048576.0;
    std::printf("%-6s ours %7.2f s (%6.1f MB/s)   %-10s %7.2f s (%6.1f MB/s)\n", w.name, best[0],
                mb / best[0], w.anchorName, best[1], mb / best[1]);
    // Below 1 means ours was faster.
    std::printf("ratio: %.2f\n", best[0] / best[1]);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options o = parse(app.arguments());
    g_only = o.only;
    // The XXXXXX is replaced with a unique name, and QTemporaryDir removes the whole work folder
    // when main returns, early returns included.
    QTemporaryDir temp(o.dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench-archive-XXXXXX")
                                       : o.dir + QStringLiteral("/bench-archive-XXXXXX"));
    if (!temp.isValid())
        return 1;
    const QString work = temp.path();
    const QString tree = work + QStringLiteral("/tree");
    const QString out = work + QStringLiteral("/out");
    // Takes an unused int so it can serve as a Workload reset.
    auto clearOut = [&](int = 0) { fnd::FileOps::removeRecursively(out); };
    // --only big skips the tree, and with it the zip, unzip and rar workloads.
    if (o.only != QLatin1String("big")) {
        const qint64 bytes = makeTree(tree, o);
        std::printf(
            "tree: %d files, %.1f MB (half text-like, half random), best of %d runs, deflate level 6\n",
            o.files, bytes / 1048576.0, o.runs);

        const QString ourZip = work + QStringLiteral("/ours.zip"),
                      theirZip = work + QStringLiteral("/theirs.zip");

        measure({"zip", [&] { return arc::ZipTool::zipItems(work, {QStringLiteral("tree")}, ourZip).ok; },
                 [&] {
                     return runTool(QStringLiteral("zip"),
                                    {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("-6"),
                                     theirZip, QStringLiteral("tree")},
                                    work);
                 },
                 [&](int which) { QFile::remove(which == 0 ? ourZip : theirZip); }, "zip -r"},
                o.runs, bytes);
        // Info-ZIP's unzip -t checks that our archive reads back, apart from the timing.
        const bool ourZipTests = runTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), ourZip});
        g_failed = g_failed || !ourZipTests;
        std::printf("       archive sizes: ours %.1f MB, zip -r %.1f MB; unzip -t of ours: %s\n",
                    fileSize(ourZip) / 1048576.0, fileSize(theirZip) / 1048576.0,
                    ourZipTests ? "ok" : "FAILED");
        // Only our archive is kept: the unzip workload extracts it with both tools, so both start
        // from the same input.
        QFile::remove(theirZip);

        measure({"unzip", [&] { return arc::ZipTool::unzipInto(ourZip, out).ok; },
                 [&] {
                     return runTool(QStringLiteral("unzip"),
                                    {QStringLiteral("-q"), ourZip, QStringLiteral("-d"), out});
                 },
                 clearOut, "unzip"},
                o.runs, bytes);
        QFile::remove(ourZip);

        const QString rar = work + QStringLiteral("/tree.rar");
        {
            // A RAR of the same tree, with entries named by their paths relative to the tree, is
            // built outside the timing.
            RarV4Writer writer(rar);
            fnd::FileOps::walk(tree, [&](const QFileInfo& info) {
                if (info.isFile())
                    writer.addFileFromDisk(QDir(tree).relativeFilePath(info.filePath()).toUtf8(),
                                           info.filePath());
                return true;
            });
            // If the archive cannot be completed the benchmark stops with 1, as the rar workload
            // would have nothing to read.
            if (!writer.finish())
                return 1;
        }
        measure({"rar",
                 [&] {
                     arc::RarReader reader;
                     return reader.open(rar) && reader.extractAll(out).ok;
                 },
                 [&] {
                     // clearOut removed out, so it is made again for bsdtar to extract into.
                     QDir().mkpath(out);
                     return runTool(QStringLiteral("bsdtar"),
                                    {QStringLiteral("-xf"), rar, QStringLiteral("-C"), out});
                 },
                 clearOut, "bsdtar -xf"},
                o.runs, bytes);
        clearOut();
        QFile::remove(rar);
        // The tree is deleted before the big-file check to free the disk.
        fnd::FileOps::removeRecursively(tree);
        std::printf("peak RSS (ours, tree workloads): %.1f MB\n", peakRssMb());
    }

    if (o.bigBytes > 0) {
        // One file past 4 GB: zip64 must be used, and memory must stay flat.
        const QString bigDir = work + QStringLiteral("/big");
        QDir().mkpath(bigDir);
        QFile big(bigDir + QStringLiteral("/huge.bin"));
        // resize extends the empty file with zeros up to the requested size, so it is made without
        // writing it byte by byte.
        if (!big.open(QIODevice::WriteOnly) || !big.resize(o.bigBytes))
            return 1;
        big.close();
        const QString bigZip = work + QStringLiteral("/big.zip");
        bool ok = false;
        QString error;
        // Keeps the last error text for the report lines below and passes on ok.
        auto check = [&](const arc::ArchiveResult& r) {
            error = r.error;
            return r.ok;
        };
        const double zipS = seconds(
            [&] { return check(arc::ZipTool::zipItems(work, {QStringLiteral("big")}, bigZip)); }, &ok);
        g_failed = g_failed || !ok;
        // Whole gigabytes print as GB, anything else as MB: the default 5 << 30 prints 5 GB, the
        // quick 16 << 20 prints 16 MB.
        const QString bigSize = o.bigBytes % (qint64(1) << 30) == 0
                                    ? QStringLiteral("%1 GB").arg(o.bigBytes >> 30)
                                    : QStringLiteral("%1 MB").arg(o.bigBytes >> 20);
        const bool bigZipTests = runTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), bigZip});
        g_failed = g_failed || !bigZipTests;
        std::printf("big: zip of a %s file %.2f s (%s), archive %.1f MB, unzip -t: %s\n", qPrintable(bigSize),
                    zipS, ok ? "ok" : qPrintable(QStringLiteral("FAILED: ") + error),
                    fileSize(bigZip) / 1048576.0, bigZipTests ? "ok" : "FAILED");
        // The source is removed before extraction so the disk holds only the archive and what
        // comes out of it.
        fnd::FileOps::removeRecursively(bigDir);
        const double unzipS = seconds([&] { return check(arc::ZipTool::unzipInto(bigZip, out)); }, &ok);
        g_failed = g_failed || !ok;
        std::printf("big: unzip %.2f s (%s), extracted %.1f GB\n", unzipS,
                    ok ? "ok" : qPrintable(QStringLiteral("FAILED: ") + error),
                    fileSize(out + QStringLiteral("/huge.bin")) / 1073741824.0);
        clearOut();
        std::printf("peak RSS (ours, all workloads): %.1f MB\n", peakRssMb());
    }
    // The exit code is 1 when any timed run, archive test or big-file step failed.
    return g_failed ? 1 : 0;
}
