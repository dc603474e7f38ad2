// A whole form body: the first line is the Content-Type, the rest the body. File parts
// are written to a folder of this process and removed with the body.
#include "FuzzInput.h"
#include "net/FormBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString folder = [] {
        const QString path = fuzzPath(QStringLiteral("form"));
        QDir().mkpath(path);
        return path;
    }();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype lineEnd = input.indexOf('\n');
    if (lineEnd < 0)
        return 0;
    net::FormBody body(input.left(lineEnd), folder, 1 << 20);
    body.setRoomCheck([](qint64) { return true; });
    const QByteArray rest = input.mid(lineEnd + 1);
    for (qsizetype at = 0; at < rest.size(); at += 97)
        if (!body.feed(rest.constData() + at, std::min<qsizetype>(97, rest.size() - at)))
            break;
    body.finish();
    (void)body.parameters();
    return 0;
}
