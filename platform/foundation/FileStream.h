#pragma once
#include <QFileDevice>
#include <QString>

namespace fnd {

// Copies what is left of one open file into another a chunk at a time, so a file of any size
// never sits whole in memory.
class FileStream {
  public:
    static constexpr qint64 kChunk = 1 << 20;
    // False with the reason (a read or a write that failed).
    static bool copy(QFileDevice& in, QFileDevice& out, QString* error);
};

} // namespace fnd
