#pragma once
#include <QHash>
#include <QString>

namespace fnd {

// The default string table ("key" = "text"; lines). A missing key shows the key.
class Localized {
  public:
    static QString string(const QString& key);
    // Replaces the table (tests); an empty path reloads the built-in one.
    static bool load(const QString& path = {});
    // Parses the text of a table.
    static QHash<QString, QString> parse(const QString& text);
};

} // namespace fnd
