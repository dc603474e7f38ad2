// Header values (Content-Type, Content-Disposition) and header lines.
#include "net/HeaderSyntax.h"
#include "net/MultipartParser.h"

#include <cstddef>
#include <cstdint>

// Each parser gets the same raw bytes and the results are thrown away; the boundary parameter is
// looked up only when parseValue returns a value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto value = net::HeaderSyntax::parseValue(input))
        (void)value->param(QStringLiteral("boundary"));
    (void)net::HeaderSyntax::parseLine(input);
    (void)net::MultipartParser::boundaryFromContentType(input);
    (void)net::MultipartParser::parsePartHeaders(input);
    return 0;
}
