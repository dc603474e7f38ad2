/*
 * Stages a download in a QTemporaryFile beside the destination and, on commit, moves it into place
 * through FileOps, with either a replacing or a non-replacing move. open, append and commit report
 * failures through an optional error string. Until a commit succeeds, the temporary file keeps
 * auto-remove on, so it is deleted together with this object.
 */
#include "cloud/PartFile.h"

#include "foundation/FileOps.h"

#include <QCoreApplication>

using fnd::FileOps;

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("PartFile", text);
}
} // namespace

// The template gives a hidden name in the destination's folder: for example "/d/a.pdf" gives
// "/d/.a.pdf.XXXXXX.part", and the Xs are filled in when the file opens.
PartFile::PartFile(const QString& destination)
    : m_destination(destination),
      m_file(FileOps::deletingLastPathComponent(destination) + QStringLiteral("/.") +
             FileOps::lastPathComponent(destination) + QStringLiteral(".XXXXXX.part")) {}

bool PartFile::open(QString* error) {
    // Checked before anything is created, so a folder at the destination fails with a plain
    // reason.
    if (FileOps::isDirectory(m_destination)) {
        if (error)
            *error = tr("A folder with this name is already there.");
        return false;
    }
    if (!m_file.open()) {
        if (error)
            *error = tr("The chosen folder cannot be written to.");
        return false;
    }
    return true;
}

bool PartFile::append(const QByteArray& data, QString* error) {
    // A short write and a failed write (-1) both count as failure.
    if (m_file.write(data) == data.size())
        return true;
    if (error)
        *error = m_file.errorString();
    return false;
}

bool PartFile::commit(bool replaceExisting, QString* error) {
    if (!m_file.flush()) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    // Checked again because a folder may have appeared at the destination since open.
    if (FileOps::isDirectory(m_destination)) {
        if (error)
            *error = tr("A folder with this name is already there.");
        return false;
    }
    // Asking for the name gives an unnamed file its name in the folder.
    const QString staged = m_file.fileName();
    // The file is closed before the move; the name taken above stays usable.
    m_file.close();
    const bool moved = replaceExisting ? FileOps::replaceSafely(staged, m_destination, error)
                                       : FileOps::moveWithoutReplacing(staged, m_destination, error);
    if (moved)
        m_file.setAutoRemove(false);
    return moved;
}
