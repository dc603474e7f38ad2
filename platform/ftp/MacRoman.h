#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace ftp {

// The Mac OS Roman single-byte text encoding. Every byte has a reading, so
// decoding never fails; encoding fails for characters outside the table.
class MacRoman {
  public:
    static QString decode(const QByteArray& bytes);
    static std::optional<QByteArray> encode(const QString& text);
};

// Strict UTF-8: none when the bytes are not valid UTF-8.
std::optional<QString> decodeUtf8Strict(const QByteArray& bytes);

} // namespace ftp
