// FTP layer against the curl command: a listing of 10,000 entries, a 1 GiB
// download and a folder download (1,000 files, 200 MiB), all from one local
// pyftpdlib server, anonymous, on 127.0.0.1.
#include "BenchQuick.h"
#include "PyFtpServer.h"
#include "ftp/FtpListingReader.h"
#include "ftp/FtpReadStream.h"
#include "ftp/FtpTransferRun.h"
#include "ftp/NetworkManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

using namespace ftp;

namespace {

// The workloads' sizes: the full ones, or small ones in quick mode.
struct Sizes {
    int entries = 10000;
    qint64 bigSize = qint64(1) << 30;
    int listRuns = 7;
    int downloadRuns = 5;
    int folderFiles = 1000;
    qint64 folderBytes = qint64(200) << 20;
    int folderRuns = 7;
};
Sizes g_sizes;

// Sleeps in the event loop between events, as the application does: a busy loop here
// would take a core from the server and from curl's own data path.
void spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    // Wakes the loop at the deadline if nothing else does.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(timeoutMs);
    while (!done() && !deadline.hasExpired())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

// Waits until the file system holding `path` has written back what is pending.
void settle(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

// Runs both workloads, alternating which goes first: the second may meet the first one's
// writeback or warmed caches.
void inTurn(int run, const std::function<void()>& ours, const std::function<void()>& anchor) {
    if (run % 2 == 0) {
        ours();
        anchor();
    } else {
        anchor();
        ours();
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of each round's own ratio: both runs of a round meet the same load on a
// shared machine, so this one shrugs off a slow spell better than a ratio of medians.
double pairedRatio(const std::vector<double>& ours, const std::vector<double>& anchor) {
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < anchor.size(); ++i)
        ratios.push_back(ours[i] / anchor[i]);
    return median(ratios);
}

// Milliseconds for the curl command to fetch `url` into `output`; -1 on failure.
double curlCommand(const QString& url, const QString& output) {
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), output, url});
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

double listThroughLayer(const QString& hostText, int& entryCount) {
    FtpListingReader reader;
    entryCount = 0;
    std::optional<QString> outcome;
    reader.addListEntries = [&](const QList<FtpEntry>& batch) { entryCount += int(batch.size()); };
    reader.receiveDidStopWithStatus = [&](const QString& status) { outcome = status; };
    QElapsedTimer timer;
    timer.start();
    reader.startReceive(hostText, FtpCredentials{});
    spinUntil([&] { return outcome.has_value(); }, 120000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!outcome || !outcome->isEmpty())
        std::fprintf(stderr, "listing ended after %.0f ms: %s\n", ms,
                     outcome ? qPrintable(*outcome) : "none");
    return outcome && outcome->isEmpty() ? ms : -1;
}

// Reads in chunks of at most 32,768 bytes and writes each to the file, as the
// download screen does.
double downloadThroughLayer(const QUrl& url, const QString& output, qint64& written) {
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    written = 0;
    bool ended = false, failed = false;
    struct Handler : FtpStreamDelegate {
        std::function<void(FtpStream&, StreamEvent)> fn;
        void streamHandleEvent(FtpStream& s, StreamEvent e) override { fn(s, e); }
    } handler;
    FtpReadStream stream(url);
    handler.fn = [&](FtpStream&, StreamEvent event) {
        switch (event) {
        case StreamEvent::HasBytesAvailable: {
            char buffer[FtpReadStream::MaxReadLength];
            const qint64 n = stream.read(buffer, sizeof buffer);
            if (n < 0 || (n > 0 && file.write(buffer, n) != n)) {
                failed = true;
                stream.close();
                return;
            }
            written += n;
            break;
        }
        case StreamEvent::EndEncountered:
            ended = true;
            break;
        case StreamEvent::ErrorOccurred:
            failed = true;
            std::fprintf(stderr, "stream error: %s\n", qPrintable(stream.streamError().message));
            break;
        default:
            break;
        }
    };
    stream.setDelegate(&handler);
    QElapsedTimer timer;
    timer.start();
    if (!stream.open())
        return -1;
    spinUntil([&] { return ended || failed; }, 600000);
    file.close();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!ended || failed)
        std::fprintf(stderr, "download ended after %.0f ms\n", ms);
    return ended && !failed ? ms : -1;
}

// The whole folder through the download run (files in scan order, each to a staging
// name moved into place). The screen's pacing delay before the scan is left out.
double folderThroughRun(const QString& hostText, const QString& localRoot, int& files) {
    FtpTransferRun run(FtpCredentials{});
    run.setScheduler([](double, std::function<void()> fn) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
    });
    run.setLocalRoot(localRoot);
    files = 0;
    bool failed = false;
    std::optional<QString> outcome;
    run.onFileFinished = [&](const FtpTransferRun::FileOutcome& o) {
        if (o.status.isEmpty())
            ++files;
        else
            failed = true;
    };
    run.onFinished = [&](const FtpTransferRun::Summary& summary) { outcome = summary.status; };
    FtpEntry folder;
    folder.kCFFTPResourceName = QStringLiteral("folder");
    folder.rawName = "folder";
    folder.kCFFTPResourceType = FtpEntryTypeFolder;
    const QUrl base = NetworkManager::sharedInstance().smartURLForString(hostText + QLatin1Char('/'));
    QElapsedTimer timer;
    timer.start();
    run.download({{folder, NetworkManager::urlForEntry(base, folder)}});
    spinUntil([&] { return outcome.has_value(); }, 600000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!outcome || !outcome->isEmpty() || failed)
        std::fprintf(stderr, "folder run ended after %.0f ms: %s%s\n", ms,
                     outcome ? qPrintable(*outcome) : "no outcome", failed ? ", a file failed" : "");
    return outcome && outcome->isEmpty() && !failed ? ms : -1;
}

// The curl command fetching the same files one by one over one connection. Its data
// connections are active ones: in passive mode this curl release waits about a second
// for each file's data connection, which would flatter the layer.
double folderThroughCurl(const QString& base, const QString& localRoot) {
    const int kFolderFiles = g_sizes.folderFiles;
    QDir().mkpath(localRoot);
    QFile config(localRoot + QStringLiteral("/curl.config"));
    if (!config.open(QIODevice::WriteOnly))
        return -1;
    for (int i = 0; i < kFolderFiles; ++i) {
        const QString name = QStringLiteral("file-%1.bin").arg(i, 4, 10, QLatin1Char('0'));
        config.write(QStringLiteral("url = \"%1folder/%2\"\noutput = \"%3/%2\"\n")
                         .arg(base, name, localRoot)
                         .toUtf8());
    }
    config.close();
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-P"), QStringLiteral("127.0.0.1"), QStringLiteral("-K"),
                config.fileName()});
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // "--folder": the folder download alone.
    const bool folderOnly = app.arguments().contains(QStringLiteral("--folder"));
    if (bench::isQuick(argc, argv))
        g_sizes = Sizes{200, qint64(8) << 20, 1, 1, 20, qint64(2) << 20, 1};
    const int kEntries = g_sizes.entries;
    const qint64 kBigSize = g_sizes.bigSize;
    const int kListRuns = g_sizes.listRuns;
    const int kDownloadRuns = g_sizes.downloadRuns;
    const int kFolderFiles = g_sizes.folderFiles;
    const qint64 kFolderBytes = g_sizes.folderBytes;
    const int kFolderRuns = g_sizes.folderRuns;
    PyFtpServer server(false);
    if (!server.start()) {
        std::fprintf(stderr, "ftp server did not start: %s\n", qPrintable(server.errorText()));
        return 1;
    }
    QDir root(server.root());
    root.mkpath(QStringLiteral("big"));
    for (int i = 0; i < kEntries; ++i) {
        QFile f(root.filePath(QStringLiteral("big/document-%1.pdf").arg(i, 5, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
    }
    {
        QFile big(root.filePath(QStringLiteral("huge.bin")));
        if (!big.open(QIODevice::WriteOnly) || !big.resize(kBigSize))
            return 1;
    }
    root.mkpath(QStringLiteral("folder"));
    for (int i = 0; i < kFolderFiles; ++i) {
        QFile f(root.filePath(QStringLiteral("folder/file-%1.bin").arg(i, 4, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(QByteArray(kFolderBytes / kFolderFiles, char('a' + i % 26))) < 0)
            return 1;
    }
    QTemporaryDir out;
    const QString ourFile = out.filePath(QStringLiteral("ours.bin"));
    const QString curlFile = out.filePath(QStringLiteral("curl.bin"));
    const QString base = QStringLiteral("ftp://127.0.0.1:%1/").arg(server.port());

    std::vector<double> oursList, curlList;
    // One untimed round warms the server and the file system; then the order alternates.
    for (int run = -1; run < (folderOnly ? -1 : kListRuns); ++run) {
        int count = 0;
        double ours = -1, anchor = -1;
        const auto runOurs = [&] { ours = listThroughLayer(server.hostText(QStringLiteral("big")), count); };
        const auto runCurl = [&] {
            anchor = curlCommand(base + QStringLiteral("big/"), out.filePath(QStringLiteral("list.txt")));
        };
        inTurn(run, runOurs, runCurl);
        if (ours < 0 || anchor < 0 || count != kEntries) {
            std::fprintf(stderr, "listing failed (ours %.0f ms, %d entries; curl %.0f ms)\n", ours, count,
                         anchor);
            return 1;
        }
        if (run < 0)
            continue;
        oursList.push_back(ours);
        curlList.push_back(anchor);
    }

    std::vector<double> oursGet, curlGet;
    const QUrl hugeUrl =
        NetworkManager::sharedInstance().smartURLForString(server.hostText(QStringLiteral("huge.bin")));
    for (int run = 0; run < (folderOnly ? 0 : kDownloadRuns); ++run) {
        // Alternate the order: whichever runs second may meet the first one's writeback.
        qint64 written = 0;
        double ours = -1, anchor = -1;
        qint64 curlSize = 0;
        const auto runOurs = [&] {
            ours = downloadThroughLayer(hugeUrl, ourFile, written);
            QFile::remove(ourFile);
        };
        const auto runCurl = [&] {
            anchor = curlCommand(base + QStringLiteral("huge.bin"), curlFile);
            curlSize = QFileInfo(curlFile).size();
            QFile::remove(curlFile);
        };
        inTurn(run, runOurs, runCurl);
        if (ours < 0 || anchor < 0 || written != kBigSize || curlSize != kBigSize) {
            std::fprintf(stderr, "download failed (ours %.0f ms, %lld bytes; curl %.0f ms)\n", ours,
                         static_cast<long long>(written), anchor);
            return 1;
        }
        oursGet.push_back(ours);
        curlGet.push_back(anchor);
    }

    std::vector<double> oursFolder, curlFolder;
    // One untimed round first; every timed run starts with the disk's writeback done, so
    // neither side pays for the files the other one wrote.
    for (int run = -1; run < kFolderRuns; ++run) {
        const QString oursRoot = out.filePath(QStringLiteral("ours-folder"));
        const QString curlRoot = out.filePath(QStringLiteral("curl-folder"));
        QDir().mkpath(oursRoot);
        int files = 0;
        double ours = -1, anchor = -1;
        const auto runOurs = [&] {
            settle(out.path());
            ours = folderThroughRun(server.hostText(), oursRoot, files);
        };
        const auto runCurl = [&] {
            settle(out.path());
            anchor = folderThroughCurl(base, curlRoot);
        };
        inTurn(run, runOurs, runCurl);
        QDir(oursRoot).removeRecursively();
        QDir(curlRoot).removeRecursively();
        if (ours < 0 || anchor < 0 || files != kFolderFiles) {
            std::fprintf(stderr, "folder download failed (ours %.0f ms, %d files; curl %.0f ms)\n", ours,
                         files, anchor);
            return 1;
        }
        if (run < 0)
            continue;
        oursFolder.push_back(ours);
        curlFolder.push_back(anchor);
    }

    const auto series = [](const char* name, const std::vector<double>& values) {
        std::printf("%s:", name);
        for (const double v : values)
            std::printf(" %.1f", v);
        std::printf(" ms\n");
    };
    if (folderOnly) {
        series("folder runs, layer", oursFolder);
        series("folder runs, curl", curlFolder);
        std::printf("folder, median of the rounds' own ratios: %.2f\n", pairedRatio(oursFolder, curlFolder));
        std::printf("ratio: %.2f\n", median(oursFolder) / median(curlFolder));
        return 0;
    }
    series("list runs, layer", oursList);
    series("list runs, curl", curlList);
    series("download runs, layer", oursGet);
    series("download runs, curl", curlGet);
    series("folder runs, layer", oursFolder);
    series("folder runs, curl", curlFolder);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double listOurs = median(oursList), listCurl = median(curlList);
    const double getOurs = median(oursGet), getCurl = median(curlGet);
    std::printf("list %d entries (median of %d): layer %.1f ms, curl %.1f ms\n", kEntries, kListRuns,
                listOurs, listCurl);
    const QString bigText = kBigSize >= (qint64(1) << 30) ? QStringLiteral("%1 GiB").arg(kBigSize >> 30)
                                                          : QStringLiteral("%1 MiB").arg(kBigSize >> 20);
    std::printf("download %s to a file (median of %d): layer %.0f ms (%.0f MB/s), curl %.0f ms (%.0f MB/s)\n",
                qPrintable(bigText), kDownloadRuns, getOurs, kBigSize / getOurs / 1000.0, getCurl,
                kBigSize / getCurl / 1000.0);
    const double folderOurs = median(oursFolder), folderCurl = median(curlFolder);
    std::printf("folder download %d files, %lld MiB (median of %d): run %.0f ms, curl one by one %.0f ms\n",
                kFolderFiles, static_cast<long long>(kFolderBytes >> 20), kFolderRuns, folderOurs,
                folderCurl);
    std::printf("folder, median of the rounds' own ratios: %.2f\n", pairedRatio(oursFolder, curlFolder));
    std::printf("bench max RSS: %ld KiB\n", usage.ru_maxrss);
    std::printf("bench CPU: user %.0f ms, system %.0f ms\n",
                usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3,
                usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3);
    std::printf("ratio: %.2f\n", listOurs / listCurl);
    std::printf("ratio: %.2f\n", getOurs / getCurl);
    std::printf("ratio: %.2f\n", folderOurs / folderCurl);
    return 0;
}
