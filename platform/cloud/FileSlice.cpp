/*
 * Presents the bytes from m_offset to m_offset + m_length of one file as a read-only, seekable
 * device whose positions count from the window's start.
 */
#include "cloud/FileSlice.h"

#include <algorithm>

FileSlice::FileSlice(const QString& path, qint64 offset, qint64 length)
    : m_file(path), m_offset(offset), m_length(length) {}

bool FileSlice::open(OpenMode mode) {
    if (!m_file.open(QIODevice::ReadOnly) || !m_file.seek(m_offset))
        return false;
    return QIODevice::open(mode);
}

bool FileSlice::seek(qint64 pos) {
    if (pos < 0 || pos > m_length || !m_file.seek(m_offset + pos))
        return false;
    return QIODevice::seek(pos);
}

qint64 FileSlice::readData(char* data, qint64 max) {
    const qint64 left = m_length - pos();
    if (left <= 0)
        return 0;
    // Reads are clamped to what is left, so a read never passes the window's end.
    return m_file.read(data, std::min(max, left));
}
