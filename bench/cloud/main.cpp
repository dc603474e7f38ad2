// Cloud transfer throughput: each client of the table below against curl on the same local
// fake server, in the same run. The servers run on their own thread so neither side shares a
// loop with them. Each transfer runs `--rounds` times (default 3), ours and curl's in turn,
// with the page cache's dirty data written out before each, so neither pays for the other's
// writes. Prints each round, the medians and the peak resident memory of the client's runs,
// then "ratio: N.NN" (median ours / median curl) for download and upload of each client.
#include "CloudBenchTarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// The clients in the bench; a new client adds its row.
const std::vector<std::unique_ptr<CloudBenchTarget> (*)()> kTargets = {
    &makeDropboxBenchTarget,
    &makeBoxBenchTarget,
};

constexpr qint64 kSize = 1024LL * 1024 * 1024;

qint64 residentBytes() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

bool makeBigFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 i = 0; i < block.size(); ++i)
        block[i] = char((i * 131 + i / 251) & 0xff);
    for (qint64 written = 0; written < kSize; written += block.size()) {
        block[0] = char(written >> 20);
        if (f.write(block) != block.size())
            return false;
    }
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs the event loop until the client reports the end, sampling the process's memory.
double timeClient(const std::function<void(CloudBenchTarget::Done)>& start, qint64& peak, bool& ok) {
    QEventLoop loop;
    QTimer sampler;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentBytes()); });
    ::sync();
    QElapsedTimer t;
    t.start();
    sampler.start();
    start([&](bool success, const QString& error) {
        ok = success;
        if (!success)
            std::printf("  client failed: %s\n", qPrintable(error));
        loop.quit();
    });
    loop.exec();
    return t.nsecsElapsed() / 1e9;
}

double timeCurl(const QStringList& args) {
    ::sync();
    QElapsedTimer t;
    t.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), QStringList{QStringLiteral("-sS")} + args);
    curl.waitForFinished(-1);
    if (curl.exitCode() != 0)
        std::printf("  curl failed: %s\n", curl.readAllStandardError().constData());
    return t.nsecsElapsed() / 1e9;
}

void report(const QString& what, const std::vector<double>& seconds) {
    std::printf("%-28s", qPrintable(what));
    for (double s : seconds)
        std::printf(" %6.2f", s);
    const double m = median(seconds);
    std::printf("  median %6.2f s %8.1f MB/s\n", m, kSize / 1048576.0 / m);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rounds = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    QTemporaryDir work;
    const QString big = work.path() + QStringLiteral("/big.bin");
    std::printf("making a 1 GiB file...\n");
    if (!makeBigFile(big)) {
        std::printf("could not make the test file\n");
        return 1;
    }

    QThread serverThread;
    QObject onServerThread;
    onServerThread.moveToThread(&serverThread);
    serverThread.start();
    const auto onServer = [&](const std::function<void()>& f) {
        QMetaObject::invokeMethod(&onServerThread, f, Qt::BlockingQueuedConnection);
    };

    std::vector<double> ratios;
    bool failed = false;
    for (const auto make : kTargets) {
        std::unique_ptr<CloudBenchTarget> target = make();
        const QString name = target->name();
        bool started = false;
        onServer([&] { started = target->startServer(big); });
        if (!started || !target->makeClient()) {
            std::printf("%s: the fake server or the client did not start\n", qPrintable(name));
            onServer([&] { target->stopServer(); });
            failed = true;
            continue;
        }
        std::printf("resident before the %s runs: %.1f MB\n", qPrintable(name), residentBytes() / 1048576.0);
        std::vector<double> downOurs, downCurl, upOurs, upCurl;
        qint64 downPeak = 0, upPeak = 0;
        const QString ours = work.path() + QStringLiteral("/ours.bin");
        const QString theirs = work.path() + QStringLiteral("/curl.bin");
        for (int round = 0; round < rounds; ++round) {
            bool ok = false;
            downPeak = std::max(downPeak, residentBytes());
            downOurs.push_back(timeClient([&](auto done) { target->download(ours, done); }, downPeak, ok));
            if (!ok || QFileInfo(ours).size() != kSize) {
                std::printf("  the client's download did not arrive whole\n");
                failed = true;
            }
            downCurl.push_back(timeCurl(target->curlDownload(theirs)));
            QFile::remove(ours);
            QFile::remove(theirs);

            upPeak = std::max(upPeak, residentBytes());
            upOurs.push_back(timeClient(
                [&](auto done) { target->upload(big, QStringLiteral("ours.bin"), done); }, upPeak, ok));
            if (!ok || target->takeUpload(QStringLiteral("ours.bin")) != kSize) {
                std::printf("  the client's upload did not arrive whole\n");
                failed = true;
            }
            upCurl.push_back(timeCurl(target->curlUpload(big, QStringLiteral("curl.bin"))));
            target->takeUpload(QStringLiteral("curl.bin"));
        }
        report(name + QStringLiteral(" download (client)"), downOurs);
        report(name + QStringLiteral(" download (curl)"), downCurl);
        std::printf("%s download peak memory: %.1f MB\n", qPrintable(name), downPeak / 1048576.0);
        report(name + QStringLiteral(" upload (client)"), upOurs);
        report(name + QStringLiteral(" upload (curl)"), upCurl);
        std::printf("%s upload peak memory: %.1f MB\n", qPrintable(name), upPeak / 1048576.0);
        ratios.push_back(median(downOurs) / median(downCurl));
        ratios.push_back(median(upOurs) / median(upCurl));
        onServer([&] { target->stopServer(); });
    }
    serverThread.quit();
    serverThread.wait();
    for (double r : ratios)
        std::printf("ratio: %.2f\n", r);
    return failed ? 1 : 0;
}
