// A zip archive: listed, then extracted into a folder of this process that is emptied again.
#include "archive/ZipReader.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString base = QDir::tempPath() + QStringLiteral("/pagewick-fuzz-zip-%1").arg(getpid());
    static const bool made = QDir().mkpath(base);
    if (!made)
        return 0;
    const QString archive = base + QStringLiteral("/in.zip");
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    arc::ZipReader reader;
    if (!reader.open(archive))
        return 0;
    if (reader.entries().size() <= 64) {
        const QString out = base + QStringLiteral("/out");
        reader.extractAll(out, true, [](qint64, qint64) { return true; });
        QDir(out).removeRecursively();
    }
    return 0;
}
