/*
 * Small helpers for the Box benchmark: resident memory from /proc, a kSize test file, a timed curl
 * run and a throughput line. report divides by kSize, so its figures assume a whole kSize
 * transfer.
 */
#include "BenchTools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <unistd.h>

namespace bench {

qint64 residentBytes() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Takes the second statm field, the resident pages, and multiplies it by the page size: "300
    // 2500 ..." with 4096-byte pages gives 10240000. Returns 0 when the file can't be read.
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

double runCurl(const QStringList& args) {
    QElapsedTimer t;
    t.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), args);
    curl.waitForFinished(-1);
    if (curl.exitCode() != 0)
        std::printf("curl failed: %s\n", curl.readAllStandardError().constData());
    return t.nsecsElapsed() / 1e9;
}

void report(const char* what, double seconds) {
    std::printf("%-22s %7.2f s %8.1f MB/s\n", what, seconds, kSize / 1048576.0 / seconds);
}

} // namespace bench
