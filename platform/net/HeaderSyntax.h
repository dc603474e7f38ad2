#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace net {

// A header value of the form `token *( ";" name "=" value )`, as in Content-Type and
// Content-Disposition, read with ICU regular expressions. Browsers send a backslash in a
// quoted file name as it is (Windows paths), so it escapes nothing.
struct HeaderValue {
    QString token;                         // lower-cased
    QList<QPair<QString, QString>> params; // names lower-cased, quoted values without quotes

    std::optional<QString> param(const QString& name) const;
};

class HeaderSyntax {
  public:
    // Longer values are refused: no browser sends one, and parsing stays cheap.
    static constexpr qsizetype kMaxValueBytes = 8 * 1024;

    // nullopt when malformed or longer than kMaxValueBytes.
    static std::optional<HeaderValue> parseValue(const QByteArray& value);
    // One "Name: value" line; nullopt when it is not one.
    static std::optional<QPair<QString, QByteArray>> parseLine(const QByteArray& line);
};

} // namespace net
