// The loop's longest stall while the application does heavy file work a user starts: each
// workload of the table (one source file each, registering itself) runs in a process of its
// own with a fresh home, through the screen operation a user triggers, and then the plain
// operation on the same input. Prints, per workload, the input, the operation's total time
// and longest loop stall, the plain operation's time, then "ratio: N.NN" (ours / plain).
//   bench_stalls [--quick] [--only NAME] [--list]
#include "BenchApp.h"
#include "BenchQuick.h"
#include "BenchStall.h"
#include "StallWorkload.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kTimeoutMs = 30 * 60 * 1000;
constexpr int kSettleMs = 300;

const char* argumentAfter(int argc, char** argv, const char* option) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return argv[i + 1];
    return nullptr;
}

std::vector<StallWorkloads::Entry> entries() {
    std::vector<StallWorkloads::Entry> sorted = StallWorkloads::all();
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return sorted;
}

// One workload in this process: the application's home is fresh, and so is everything else.
int runOne(int argc, char** argv, const StallWorkloads::Entry& entry, bool quick) {
    const BenchApp bench(argc, argv);
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/bench-stalls-XXXXXX"));
    const std::unique_ptr<StallWorkload> workload = entry.make(quick);
    const QByteArray name = entry.name.toUtf8();
    if (!scratch.isValid() || !workload->prepare(scratch.path())) {
        std::fprintf(stderr, "%s: the input could not be made\n", name.constData());
        return 1;
    }
    std::printf("%s: %s\n", name.constData(), qPrintable(workload->input()));
    std::fflush(stdout);
    // What the launch left for the loop is done before the watch starts.
    bench::spinUntil([] { return false; }, kSettleMs);
    bench::StallWatch watch;
    const double ours = bench::drive(
        watch, [&] { workload->start(); }, [&] { return workload->isDone(); }, kTimeoutMs);
    QString why;
    if (ours < 0 || !workload->succeeded(&why)) {
        std::fprintf(stderr, "%s: %s\n", name.constData(),
                     ours < 0 ? "the operation did not finish in time" : qPrintable(why));
        return 1;
    }
    const double plain = workload->plain();
    if (plain <= 0) {
        std::fprintf(stderr, "%s: the plain operation failed\n", name.constData());
        return 1;
    }
    std::printf("%s: ours %.3f s, longest loop stall %.1f ms, plain (%s) %.3f s\n", name.constData(), ours,
                watch.longestMs(), qPrintable(workload->plainName()), plain);
    std::printf("ratio: %.2f\n", ours / plain);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool quick = bench::isQuick(argc, argv);
    if (const char* one = argumentAfter(argc, argv, "--workload")) {
        for (const auto& entry : entries())
            if (entry.name == QLatin1String(one))
                return runOne(argc, argv, entry, quick);
        std::fprintf(stderr, "no workload named %s\n", one);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString only = QString::fromLocal8Bit(argumentAfter(argc, argv, "--only"));
    bool failed = false;
    for (const auto& entry : entries()) {
        if (app.arguments().contains(QStringLiteral("--list"))) {
            std::printf("%s\n", qPrintable(entry.name));
            continue;
        }
        if (!only.isEmpty() && entry.name != only)
            continue;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList arguments{QStringLiteral("--workload"), entry.name};
        if (quick)
            arguments << QStringLiteral("--quick");
        std::fflush(stdout);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForFinished(kTimeoutMs) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            std::fprintf(stderr, "%s failed\n", qPrintable(entry.name));
            child.kill();
            child.waitForFinished();
            failed = true;
        }
    }
    return failed ? 1 : 0;
}
