// The multipart parser on any body, fed in pieces whose size the first byte picks.
#include "net/MultipartParser.h"

#include <cstddef>
#include <cstdint>

namespace {
// Counts delivered bytes and accepts every chunk, so the listener's answer never stops the parser.
struct Sink : net::MultipartListener {
    qsizetype bytes = 0;
    void partBegin(const net::MultipartPart&) override {}
    bool partData(const char*, qsizetype size) override {
        bytes += size;
        return true;
    }
    void partEnd() override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // Pieces are 1 to 256 bytes long: a first byte of 0 feeds one byte at a time, 255 feeds 256;
    // the remaining bytes are parsed against the boundary XyZ.
    const qsizetype piece = qsizetype(data[0]) + 1;
    const auto* body = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    Sink sink;
    net::MultipartParser parser("XyZ", sink);
    for (qsizetype at = 0; at < length; at += piece)
        if (!parser.feed(body + at, std::min(piece, length - at)))
            break;
    parser.finish();
    return 0;
}
