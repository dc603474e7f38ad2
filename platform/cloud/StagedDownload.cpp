/*
 * Stages a download through calls that return an error string, where an empty string means
 * success. open checks the destination and creates a hidden temporary file beside it, and the
 * caller writes through file(). commit flushes and closes that file, then renames it over the
 * destination with std::rename. The temporary file is owned by a unique_ptr and is removed with it
 * unless the commit succeeded.
 */
#include "cloud/StagedDownload.h"

#include "foundation/FileOps.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("StagedDownload", text);
}
} // namespace

QString StagedDownload::open(const QString& destination) {
    // The destination is stored even when open fails, so destination() reports what was asked for.
    m_destination = destination;
    if (fnd::FileOps::isDirectory(destination))
        return tr("A folder with this name is already there.");
    const QString folder = fnd::FileOps::deletingLastPathComponent(destination);
    const QString name = fnd::FileOps::lastPathComponent(destination);
    // Each open creates a fresh temporary file; an earlier one is destroyed and removed.
    m_temp = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.") + name +
                                              QStringLiteral(".XXXXXX.part"));
    if (!m_temp->open())
        return tr("The chosen folder cannot be written to.");
    return {};
}

QString StagedDownload::commit() {
    // A commit before a successful open has no file to put in place.
    if (!m_temp)
        return tr("The chosen folder cannot be written to.");
    if (!m_temp->flush())
        return m_temp->errorString();
    // Asking for the name gives an unnamed temporary file its name in the folder first.
    const QString staged = m_temp->fileName();
    m_temp->close();
    if (fnd::FileOps::isDirectory(m_destination))
        return tr("A folder with this name is already there.");
    // A file there is replaced in one step.
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(m_destination).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // This must come before reset, or the destructor would remove the file under its staged name.
    m_temp->setAutoRemove(false);
    // After this, isOpen is false and file() must not be called.
    m_temp.reset();
    return {};
}
