#pragma once
// Inputs and plain operations the workloads share.
#include "BenchFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stalls {

// A plain copy as cp makes it, in the kernel: seconds, or -1.
inline double plainCopy(const QString& from, const QString& to) {
    QElapsedTimer clock;
    clock.start();
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = in >= 0 && out >= 0;
    struct stat st {};
    ok = ok && ::fstat(in, &st) == 0;
    for (off_t left = ok ? st.st_size : 0; ok && left > 0;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
        ok = n > 0;
        left -= n;
    }
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    return ok ? double(clock.nsecsElapsed()) / 1e9 : -1;
}

// A file of `bytes` bytes that do not compress.
inline bool makeFile(const QString& path, qint64 bytes) {
    return bench::makeRandomFile(path, bytes, 7);
}

// A command run to its end: seconds, or -1 when it failed.
inline double timed(const QString& program, const QStringList& arguments) {
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace stalls
