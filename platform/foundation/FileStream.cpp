/*
 * Copies chunks of up to kChunk bytes (1 MiB) until a read comes back empty, then asks the input
 * whether that empty read was its end or a failure.
 */
#include "foundation/FileStream.h"

namespace fnd {

bool FileStream::copy(QFileDevice& in, QFileDevice& out, QString* error) {
    QByteArray chunk;
    while (!(chunk = in.read(kChunk)).isEmpty())
        if (out.write(chunk) != chunk.size()) {
            if (error)
                *error = out.errorString();
            return false;
        }
    if (in.error() != QFileDevice::NoError) {
        if (error)
            *error = in.errorString();
        return false;
    }
    return true;
}

} // namespace fnd
