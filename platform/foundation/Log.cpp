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

void Log::setCapture(QStringList* sink) {
    g_capture = sink;
}

} // namespace fnd
