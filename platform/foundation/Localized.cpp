/*
 * Loads a table of translated strings from a file of "key" = "value"; entries, by default a
 * resource, and answers lookups from it, giving back the key itself when it has no entry. The
 * table is read once on the first lookup, and load can be called again to replace it.
 */
#include "foundation/Localized.h"

#include "foundation/Log.h"

#include <QFile>

namespace fnd {
namespace {
QHash<QString, QString>& table() {
    static QHash<QString, QString> t;
    // loaded is set before load() runs because load itself calls table(), which must then return
    // the empty table rather than load again.
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        Localized::load();
    }
    return t;
}

// Reads a quoted string starting at text[i] == '"'; leaves i after the closing quote.
bool readQuoted(const QString& text, qsizetype& i, QString& out) {
    out.clear();
    ++i;
    while (i < text.size()) {
        const QChar c = text[i++];
        if (c == QLatin1Char('"'))
            return true;
        // Only \n and \t are translated; any other escaped character, such as a quote or a
        // backslash, is kept as itself.
        if (c == QLatin1Char('\\') && i < text.size()) {
            const QChar e = text[i++];
            if (e == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (e == QLatin1Char('t'))
                out += QLatin1Char('\t');
            else
                out += e;
        } else {
            out += c;
        }
    }
    return false;
}

void skipSpaceAndComments(const QString& text, qsizetype& i) {
    while (i < text.size()) {
        if (text[i].isSpace()) {
            ++i;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? text.size() : end + 2;
        } else if (text.mid(i, 2) == QLatin1String("//")) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? text.size() : end + 1;
        } else {
            return;
        }
    }
}
} // namespace

// Reading stops at the first entry that does not fit the pattern and keeps the ones before it; the
// semicolon is optional, and a key given twice keeps its last value.
QHash<QString, QString> Localized::parse(const QString& text) {
    QHash<QString, QString> result;
    qsizetype i = 0;
    while (true) {
        skipSpaceAndComments(text, i);
        if (i >= text.size())
            break;
        QString key, value;
        if (text[i] != QLatin1Char('"') || !readQuoted(text, i, key))
            break;
        skipSpaceAndComments(text, i);
        if (i >= text.size() || text[i] != QLatin1Char('='))
            break;
        ++i;
        skipSpaceAndComments(text, i);
        if (i >= text.size() || text[i] != QLatin1Char('"') || !readQuoted(text, i, value))
            break;
        skipSpaceAndComments(text, i);
        if (i < text.size() && text[i] == QLatin1Char(';'))
            ++i;
        result.insert(key, value);
    }
    return result;
}

bool Localized::load(const QString& path) {
    QFile f(path.isEmpty() ? QStringLiteral(":/strings/en.strings") : path);
    if (!f.open(QIODevice::ReadOnly)) {
        Log::error(QStringLiteral("strings table missing: %1").arg(f.fileName()));
        // A missing file empties the table, so every lookup then answers its key.
        table().clear();
        return false;
    }
    table() = parse(QString::fromUtf8(f.readAll()));
    return true;
}

QString Localized::string(const QString& key) {
    const auto& t = table();
    const auto it = t.constFind(key);
    return it == t.constEnd() ? key : *it;
}

} // namespace fnd
