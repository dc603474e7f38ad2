// A CAF recording: opened, then decoded to the end (bounded) and sought in.
#include "FuzzInput.h"
#include "media/CafReader.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = fuzzPath(QStringLiteral("in.caf"));
    if (!writeFuzzInput(path, data, size))
        return 0;
    media::CafReader reader;
    if (!reader.open(path))
        return 0;
    std::vector<qint16> frames(size_t(4096) * size_t(std::max(1, reader.channels())));
    for (int i = 0; i < 64 && !reader.atEnd(); ++i)
        if (reader.read(frames.data(), 4096) <= 0)
            break;
    reader.seek(reader.frameCount() / 2);
    reader.read(frames.data(), 4096);
    return 0;
}
