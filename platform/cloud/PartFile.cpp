#include "cloud/PartFile.h"

#include "foundation/FileOps.h"

#include <QCoreApplication>

using fnd::FileOps;


namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("PartFile", text);
}
} // namespace

PartFile::PartFile(const QString& destination) : m_destination(destination) {}

PartFile::~PartFile() {
    if (m_committed || m_file.fileName().isEmpty())
        return;
    m_file.close();
    m_file.remove();
}

bool PartFile::open(QString* error) {
    if (FileOps::isDirectory(m_destination)) {
        if (error)
            *error = tr("A folder with this name is already there.");
        return false;
    }
    m_file.setFileName(FileOps::stagingPath(FileOps::deletingLastPathComponent(m_destination)));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = tr("The chosen folder cannot be written to.");
        return false;
    }
    return true;
}

bool PartFile::append(const QByteArray& data, QString* error) {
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
    m_file.close();
    if (FileOps::isDirectory(m_destination)) {
        if (error)
            *error = tr("A folder with this name is already there.");
        return false;
    }
    const bool moved = replaceExisting ? FileOps::replaceSafely(m_file.fileName(), m_destination, error)
                                       : FileOps::moveWithoutReplacing(m_file.fileName(), m_destination, error);
    m_committed = moved;
    return moved;
}

