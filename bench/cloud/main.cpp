// Cloud transfer throughput: each client of the table below against curl on the same local
// fake server, in the same run. Each server runs in a process of its own (this program started
// again with --serve), so it shares neither a loop nor a process with either side, and the
// memory figures are the client's own; its files are in memory when there is room. Each transfer runs
// `--rounds` times (default 5), ours and curl's in turn (each first in every other round), with the page
// cache's dirty data written out and freed memory handed back before each, so neither pays for the other's
// writes or leftovers. Prints each round, the medians and the peak resident memory of the client's runs, the
// fake server's own processor time in the uploads (its share, apart from the client's) and the sender's
// own (the client's with its digests; curl's), then "ratio: N.NN"
// (median ours / median curl) for download and upload of each client. `--only NAME` runs one client of the
// table.
#include "CloudBenchTarget.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QSocketNotifier>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// The clients in the bench; a new client adds its row.
const std::vector<std::unique_ptr<CloudBenchTarget> (*)()> kTargets = {
    &makeDropboxBenchTarget,
    &makeBoxBenchTarget,
    &makeSugarSyncBenchTarget,
};

qint64 kSize = 1024LL * 1024 * 1024; // 16 MiB with --quick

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

std::unique_ptr<CloudBenchTarget> targetNamed(const QString& name) {
    for (const auto make : kTargets)
        if (std::unique_ptr<CloudBenchTarget> target = make(); target->name() == name)
            return target;
    return nullptr;
}

// The server's process: starts the fake, prints what the client needs as one JSON line and
// serves until its standard input closes.
int serve(const QString& name, const QString& bigFile) {
    std::unique_ptr<CloudBenchTarget> target = targetNamed(name);
    const QJsonObject info = target ? target->startServer(bigFile) : QJsonObject();
    std::printf("%s\n", QJsonDocument(info).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    if (info.isEmpty())
        return 1;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0)
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

// The servers keep their files in memory when there is room, so what they write does not
// wait on the disk (a shared disk's hiccups would swamp the figures); the client's side stays
// on the disk, as a user's would.
QProcessEnvironment serverEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStorageInfo memory(QStringLiteral("/dev/shm"));
    if (memory.isValid() && memory.bytesAvailable() > 4 * kSize &&
        QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/dev/shm"));
    std::printf("the fake servers' files: %s\n",
                qPrintable(env.value(QStringLiteral("TMPDIR"), QDir::tempPath())));
    return env;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Before each run: dirty pages written out, freed memory handed back, and the 1 GiB file
// (the server's download source, the client's upload source) read into the page cache, so
// no run pays for the one before.
QString g_bigFile;
void settle() {
    ::sync();
    ::malloc_trim(0);
    QFile big(g_bigFile);
    if (big.open(QIODevice::ReadOnly)) {
        QByteArray block(1 << 20, Qt::Uninitialized);
        while (big.read(block.data(), block.size()) > 0) {
        }
    }
}

// Runs the event loop until the client reports the end, sampling the process's memory.
double timeClient(const std::function<void(CloudBenchTarget::Done)>& start, qint64& peak, bool& ok) {
    QEventLoop loop;
    QTimer sampler;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentBytes()); });
    settle();
    peak = std::max(peak, residentBytes());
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
    settle();
    QElapsedTimer t;
    t.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), QStringList{QStringLiteral("-sS")} + args);
    curl.waitForFinished(-1);
    if (curl.exitCode() != 0)
        std::printf("  curl failed: %s\n", curl.readAllStandardError().constData());
    return t.nsecsElapsed() / 1e9;
}

// The processor time a process has used so far (its own cost, apart from the other side's).
double cpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The fields after the command name (which may hold blanks): utime and stime are 12 and 13.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) /
           double(sysconf(_SC_CLK_TCK));
}

// The processor time of the children this process has waited for (the curl runs).
double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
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
    if (argc == 4 && std::strcmp(argv[1], "--serve") == 0)
        return serve(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    int rounds = 5;
    if (app.arguments().contains(QStringLiteral("--quick"))) {
        kSize = qint64(16) << 20;
        rounds = 1;
    }
    QString only; // --only NAME: that client alone
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--only") == 0)
            only = QString::fromLocal8Bit(argv[i + 1]);
    }
    QTemporaryDir work;
    const QString big = work.path() + QStringLiteral("/big.bin");
    g_bigFile = big;
    std::printf("making a 1 GiB file...\n");
    if (!makeBigFile(big)) {
        std::printf("could not make the test file\n");
        return 1;
    }

    std::vector<double> ratios;
    bool failed = false;
    for (const auto make : kTargets) {
        std::unique_ptr<CloudBenchTarget> target = make();
        const QString name = target->name();
        if (!only.isEmpty() && name != only)
            continue;
        QProcess server;
        server.setProcessEnvironment(serverEnvironment());
        server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), name, big});
        const bool started = server.waitForReadyRead(60000);
        const QJsonObject info = QJsonDocument::fromJson(server.readLine()).object();
        if (!started || info.isEmpty() || !target->makeClient(info)) {
            std::printf("%s: the fake server or the client did not start\n", qPrintable(name));
            server.kill();
            server.waitForFinished();
            failed = true;
            continue;
        }
        std::printf("resident before the %s runs: %.1f MB\n", qPrintable(name), residentBytes() / 1048576.0);
        std::vector<double> downOurs, downCurl, upOurs, upCurl;
        // The fake server's own processor time in each upload, measured apart from the clients',
        // and each side's own (the client's includes its digests).
        std::vector<double> upFakeOurs, upFakeCurl, upCpuOurs, upCpuCurl;
        const auto fakeTime = [&](std::vector<double>& into, const std::function<void()>& run) {
            const double before = cpuSeconds(server.processId());
            run();
            into.push_back(cpuSeconds(server.processId()) - before);
        };
        qint64 downPeak = 0, upPeak = 0;
        const QString ours = work.path() + QStringLiteral("/ours.bin");
        const QString theirs = work.path() + QStringLiteral("/curl.bin");
        const std::function<void()> downloadOurs = [&] {
            bool ok = false;
            downOurs.push_back(timeClient([&](auto done) { target->download(ours, done); }, downPeak, ok));
            if (!ok || QFileInfo(ours).size() != kSize) {
                std::printf("  the client's download did not arrive whole\n");
                failed = true;
            }
            QFile::remove(ours);
        };
        const std::function<void()> downloadCurl = [&] {
            downCurl.push_back(timeCurl(target->curlDownload(theirs)));
            QFile::remove(theirs);
        };
        const std::function<void()> uploadOurs = [&] {
            bool ok = false;
            const double cpu = cpuSeconds(QCoreApplication::applicationPid());
            fakeTime(upFakeOurs, [&] {
                upOurs.push_back(timeClient(
                    [&](auto done) { target->upload(big, QStringLiteral("ours.bin"), done); }, upPeak, ok));
            });
            upCpuOurs.push_back(cpuSeconds(QCoreApplication::applicationPid()) - cpu);
            if (!ok || target->takeUpload(QStringLiteral("ours.bin")) != kSize) {
                std::printf("  the client's upload did not arrive whole\n");
                failed = true;
            }
        };
        const std::function<void()> uploadCurl = [&] {
            const double cpu = childrenCpuSeconds();
            fakeTime(upFakeCurl, [&] {
                upCurl.push_back(timeCurl(target->curlUpload(big, QStringLiteral("curl.bin"))));
            });
            upCpuCurl.push_back(childrenCpuSeconds() - cpu);
            target->takeUpload(QStringLiteral("curl.bin"));
        };
        // Ours first in even rounds, curl first in odd ones.
        for (int round = 0; round < rounds; ++round) {
            const bool oursFirst = round % 2 == 0;
            (oursFirst ? downloadOurs : downloadCurl)();
            (oursFirst ? downloadCurl : downloadOurs)();
            (oursFirst ? uploadOurs : uploadCurl)();
            (oursFirst ? uploadCurl : uploadOurs)();
        }
        report(name + QStringLiteral(" download (client)"), downOurs);
        report(name + QStringLiteral(" download (curl)"), downCurl);
        std::printf("%s download peak memory: %.1f MB\n", qPrintable(name), downPeak / 1048576.0);
        report(name + QStringLiteral(" upload (client)"), upOurs);
        report(name + QStringLiteral(" upload (curl)"), upCurl);
        std::printf("%s upload peak memory: %.1f MB\n", qPrintable(name), upPeak / 1048576.0);
        std::printf("%s upload, the fake's own processor time: median %.2f s (client), %.2f s (curl)\n",
                    qPrintable(name), median(upFakeOurs), median(upFakeCurl));
        std::printf("%s upload, the sender's own processor time: median %.2f s (client), %.2f s (curl)\n",
                    qPrintable(name), median(upCpuOurs), median(upCpuCurl));
        ratios.push_back(median(downOurs) / median(downCurl));
        ratios.push_back(median(upOurs) / median(upCurl));
        server.closeWriteChannel();
        server.waitForFinished();
    }
    for (double r : ratios)
        std::printf("ratio: %.2f\n", r);
    return failed ? 1 : 0;
}
