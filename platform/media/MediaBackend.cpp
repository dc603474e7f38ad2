/*
 * Picks Qt Multimedia's back end through the QT_MEDIA_BACKEND environment variable and answers
 * whether that back end's plugin file exists. select() writes the preferred name only when the
 * variable is unset, so name() and isAvailable() see the same choice afterwards. isAvailable()
 * looks for the plugin once and keeps the answer, unless a test override holds a value.
 */
#include "media/MediaBackend.h"

#include "foundation/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

namespace media {
namespace {
constexpr char kVariable[] = "QT_MEDIA_BACKEND";
constexpr char kPreferred[] = "ffmpeg";
// Set only by overrideAvailability(); while it holds a value, isAvailable() returns that value and
// never looks at the disk.
std::optional<bool> g_override;

// Qt looks for media plugins in <plugin path>/multimedia, for each entry of QT_PLUGIN_PATH
// and for the library's own plugin folder.
bool pluginInstalled(const QString& backend) {
    QStringList roots =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    roots << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    // For the preferred back end this is multimedia/libffmpegmediaplugin.so under each root.
    const QString file = QStringLiteral("multimedia/lib%1mediaplugin.so").arg(backend);
    for (const QString& root : roots)
        if (QFileInfo(QDir(root).filePath(file)).isFile())
            return true;
    return false;
}
} // namespace

void MediaBackend::select() {
    if (qEnvironmentVariableIsEmpty(kVariable))
        qputenv(kVariable, kPreferred);
    if (!isAvailable())
        fnd::Log::error(
            QStringLiteral("media: the %1 back end is not installed; audio and video will not play")
                .arg(name()));
}

QString MediaBackend::name() {
    const QString chosen = qEnvironmentVariable(kVariable);
    return chosen.isEmpty() ? QString::fromLatin1(kPreferred) : chosen;
}

bool MediaBackend::isAvailable() {
    if (g_override)
        return *g_override;
    // Looked up on the first call made without an override and kept for the whole process, so
    // later changes to the variable do not change the answer.
    static const bool installed = pluginInstalled(name());
    return installed;
}

void MediaBackend::overrideAvailability(std::optional<bool> available) {
    g_override = available;
}

} // namespace media
