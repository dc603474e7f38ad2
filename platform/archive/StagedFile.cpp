/*
 * Implements StagedFile on POSIX descriptors. open creates the file exclusively, either at the
 * target itself when allowed and free, or under a hidden unique name in the target's folder. write
 * appends through the descriptor. commit stamps the modification time, closes the file and renames
 * it into place, and discard closes and unlinks whatever was created. The temporary path also
 * records what discard must remove, so commit clears it only once the file sits at its target.
 */
#include "archive/StagedFile.h"

#include "archive/ArchiveResult.h"
#include "foundation/FileOps.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arc {
namespace {
// Reads errno at the moment of the call, so it must run before anything else that could change
// errno.
QString sysError() {
    return QString::fromLocal8Bit(strerror(errno));
}

} // namespace

bool StagedFile::open(QString* error, Place place) {
    using fnd::FileOps;
    // Shared by every StagedFile in the process, so consecutive names differ even for the same
    // target, while the process id keeps names from different processes apart.
    static unsigned counter = 0;
    static const pid_t pid = getpid();
    m_direct = false;
    // O_EXCL with O_NOFOLLOW makes the direct attempt fail on any existing item, a symlink
    // included, so nothing is replaced; on failure it falls through to a temporary name.
    if (place == Place::DirectWhenFree) {
        m_fd = ::open(QFile::encodeName(m_target).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (m_fd >= 0) {
            m_direct = true;
            // The temporary path equals the target here, so discard removes a half-written file
            // and commit skips the rename.
            m_tempPath = m_target;
            return true;
        }
    }
    const QString folder = FileOps::deletingLastPathComponent(m_target);
    // Only the first 64 characters of the name are used. Example: target "notes.txt" in process 42
    // gives ".notes.txt.pagewick-42-1", then "-2" and so on.
    const QString prefix =
        QStringLiteral(".%1.pagewick-%2-").arg(FileOps::lastPathComponent(m_target).left(64)).arg(pid);
    // A new name each time, created exclusively at the usual mode for new files.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            FileOps::appendingPathComponent(folder, prefix + QString::number(++counter));
        m_fd = ::open(QFile::encodeName(candidate).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (m_fd >= 0) {
            m_tempPath = candidate;
            return true;
        }
        // Only a name collision earns another try; any other error ends the attempts and is
        // reported below.
        if (errno != EEXIST)
            break;
    }
    if (error)
        *error = archiveText("\"%1\" could not be written: %2")
                     .arg(FileOps::lastPathComponent(m_target), sysError());
    return false;
}

bool StagedFile::write(const char* data, qint64 size, QString* error) {
    while (size > 0) {
        // A short write returns fewer bytes than asked, and the loop resumes after them; m_size
        // counts only bytes actually written.
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = archiveText("\"%1\" could not be written: %2")
                             .arg(fnd::FileOps::lastPathComponent(m_target), sysError());
            return false;
        }
        data += n;
        size -= n;
        m_size += n;
    }
    return true;
}

bool StagedFile::commit(Existing existing, QString* error) {
    const QString name = fnd::FileOps::lastPathComponent(m_target);
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        discard();
        return false;
    };
    if (m_fd < 0)
        return fail(archiveText("\"%1\" could not be written.").arg(name));
    // Zero means no time was set. The access time is left unchanged (UTIME_OMIT), and a failure to
    // set the time does not fail the commit.
    if (m_mtime != 0) {
        const timespec times[2] = {{0, UTIME_OMIT}, {m_mtime, 0}};
        futimens(m_fd, times);
    }
    // m_fd is cleared before close, so discard, which fail calls, never closes this descriptor a
    // second time and only unlinks the temporary file.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(archiveText("\"%1\" could not be written: %2").arg(name, sysError()));
    // A direct file is already at its target; clearing the path keeps the destructor's discard
    // from deleting it.
    if (m_direct) {
        m_tempPath.clear();
        return true;
    }
    const QByteArray from = QFile::encodeName(m_tempPath), to = QFile::encodeName(m_target);
    // rename atomically replaces an existing file, and renameat2 with RENAME_NOREPLACE refuses
    // one.
    int rc = existing == Existing::Replace
                 ? rename(from.constData(), to.constData())
                 : renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc != 0 && existing == Existing::Keep && (errno == EINVAL || errno == ENOSYS)) {
        // The file system cannot refuse atomically: check, then rename.
        if (fnd::FileOps::exists(m_target))
            errno = EEXIST;
        else
            rc = rename(from.constData(), to.constData());
    }
    if (rc != 0)
        return fail(errno == EEXIST ? archiveText("An item named \"%1\" already exists.").arg(name)
                                    : archiveText("\"%1\" could not be written: %2").arg(name, sysError()));
    // Cleared only after a successful rename: on failure the path is still set, so fail's discard
    // removes the temporary file.
    m_tempPath.clear();
    return true;
}

void StagedFile::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.isEmpty()) {
        unlink(QFile::encodeName(m_tempPath).constData());
        m_tempPath.clear();
    }
}

} // namespace arc
