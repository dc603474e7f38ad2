#pragma once
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

// Readers that take a path get the input as a file of this process under the temporary folder.
inline QString fuzzPath(const QString& name) {
    return QDir::tempPath() + QStringLiteral("/pagewick-fuzz-%1-%2").arg(getpid()).arg(name);
}

inline bool writeFuzzInput(const QString& path, const uint8_t* data, size_t size) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}
