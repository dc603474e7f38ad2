/*
 * Writes log lines to the "pagewick" category, plain lines at info level and errors at warning
 * level, first copying each into the list given to setCapture when one is set.
 */
#include "foundation/Log.h"

#include <QLoggingCategory>
#include <QStringList>

namespace fnd {
namespace {
Q_LOGGING_CATEGORY(pagewickLog, "pagewick")
QStringList* g_capture = nullptr;
} // namespace

void Log::write(const QString& line) {
    if (g_capture)
        g_capture->append(line);
    qCInfo(pagewickLog).noquote() << line;
}

void Log::error(const QString& line) {
    if (g_capture)
        g_capture->append(line);
    qCWarning(pagewickLog).noquote() << line;
}

QString Log::escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto category = c.category();
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (category == QChar::Other_Control || category == QChar::Other_Format ||
                 category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void Log::setCapture(QStringList* sink) {
    g_capture = sink;
}

} // namespace fnd
