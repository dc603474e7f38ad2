/*
 * Helpers the targets share for stored uploads and the download source.
 */
#include "CloudBenchTarget.h"

#include <QFile>
#include <QFileInfo>
#include <unistd.h>

qint64 CloudBenchTarget::takeFile(const QString& path) {
    const QFileInfo info(path);
    const qint64 size = info.isFile() ? info.size() : -1;
    QFile::remove(path);
    return size;
}

bool CloudBenchTarget::placeBigFile(const QString& bigFile, const QString& root) {
    const QString target = root + QStringLiteral("/big.bin");
    // A hard link avoids copying kSize bytes; across filesystems the link fails and the copy runs.
    return ::link(QFile::encodeName(bigFile).constData(), QFile::encodeName(target).constData()) == 0 ||
           QFile::copy(bigFile, target);
}
