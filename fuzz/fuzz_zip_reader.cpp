// A zip archive: listed, then extracted into a folder of this process that is emptied again.
#include "FuzzInput.h"
#include "archive/ZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString archive = fuzzPath(QStringLiteral("in.zip"));
    static const QString out = fuzzPath(QStringLiteral("out"));
    if (!writeFuzzInput(archive, data, size))
        return 0;
    arc::ZipReader reader;
    if (!reader.open(archive) || reader.entries().size() > 64)
        return 0;
    reader.extractAll(out, true, [](qint64, qint64) { return true; });
    QDir(out).removeRecursively();
    return 0;
}
