#include "CloudBenchTarget.h"

#include <QFile>
#include <QFileInfo>

qint64 CloudBenchTarget::takeFile(const QString& path) {
    const QFileInfo info(path);
    const qint64 size = info.isFile() ? info.size() : -1;
    QFile::remove(path);
    return size;
}
