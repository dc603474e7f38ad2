/*
 * Three groups of helpers work together: path-text operations that never touch the disk,
 * confinement checks built on canonical paths, and POSIX file operations. A write to a new file is
 * staged beside its target and then placed with moveWithoutReplacing. That move tries a no-replace
 * rename, then a check followed by a plain rename, and across file systems a copy into a staging
 * entry in the target's folder. replaceSafely flushes the new item and then swaps it in
 * atomically, or moves the old item aside. Two file-scope globals, the forced cross-device flag
 * and a staging counter, are shared by every move.
 */
#include "foundation/FileOps.h"

#include "foundation/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fnd {
namespace {
// When set, moveWithoutReplacing skips both rename attempts and always takes the copy path; it
// stays in force for every later move in the process.
bool g_forceCrossDevice = false;
// Paired with the process id in cross-device staging names; it is incremented before use, so the
// first name ends in 1.
int g_stagingCounter = 0;

// One pass replaces non-overlapping pairs, so "a///b" becomes "a//b" and a second pass gives
// "a/b".
QString cleanSlashes(QString p) {
    while (p.contains(QLatin1String("//")))
        p.replace(QLatin1String("//"), QLatin1String("/"));
    return p;
}

// The size check keeps a lone "/": "/a//" becomes "/a" but "/" stays "/".
QString stripTrailingSlashes(QString p) {
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

QString sysError(int err) {
    return QString::fromLocal8Bit(strerror(err));
}

// Copies one regular file in the kernel where it can, keeping its mode and times.
// The new file is made exclusively, so nothing existing is ever overwritten.
bool copyFile(const QByteArray& src, const QByteArray& dst, const struct stat& st, QString* error,
              const QString& name) {
    // O_NOFOLLOW on the source refuses to copy through a symlink.
    const int in = open(src.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
        setError(error, sysError(errno));
        return false;
    }
    // O_EXCL fails if the destination exists, even if it appeared after the caller's check.
    // Permission bits, including setuid, setgid and sticky, are taken from the source, subject to
    // the umask.
    const int out = open(dst.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        setError(error, sysError(errno));
        close(in);
        return false;
    }
    bool ok = true;
    bool kernelCopy = true;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = -1;
        if (kernelCopy) {
            // With null offsets the kernel advances both file positions, so a fallback to read and
            // write resumes where the kernel copy stopped. Each call copies up to 1 GiB, and 0
            // means end of file.
            n = copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            n = read(in, buffer, sizeof buffer);
            // Short writes are resumed until the whole chunk is written; a write error sets n to
            // -1 so the outer loop treats it as a failed copy.
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = write(out, buffer + done, size_t(n - done));
                if (w < 0) {
                    n = -1;
                    break;
                }
                done += w;
            }
        }
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
    }
    // Captured before futimens and close can change errno, so the message reports the error that
    // ended the copy.
    const int savedErrno = errno;
    if (ok) {
        // Access and modification times come from the source and are set only after a successful
        // copy; a failure here is ignored.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
    }
    close(in);
    // close can report a write error that was deferred, so it counts as a failed copy.
    if (close(out) != 0)
        ok = false;
    if (!ok) {
        // The partly written destination is deleted so no truncated copy remains.
        unlink(dst.constData());
        setError(error, QStringLiteral("Could not copy \"%1\" (%2).")
                            .arg(FileOps::lastPathComponent(name), sysError(savedErrno)));
    }
    return ok;
}

// lstat does not follow links, so a dangling symlink counts as existing.
bool lexists(const QByteArray& p) {
    struct stat st;
    return lstat(p.constData(), &st) == 0;
}
} // namespace

// After cleaning, "//a//b/" is "/a/b" and gives "b"; a path without a slash is returned whole.
QString FileOps::lastPathComponent(const QString& path) {
    const QString p = stripTrailingSlashes(cleanSlashes(path));
    if (p == QLatin1String("/"))
        return p;
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? p : p.mid(slash + 1);
}

QString FileOps::pathExtension(const QString& path) {
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot <= 0 covers both no dot (-1) and a name that starts with its only dot.
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

QString FileOps::deletingPathExtension(const QString& path) {
    const QString ext = pathExtension(path);
    const QString p = stripTrailingSlashes(cleanSlashes(path));
    if (ext.isEmpty())
        return p;
    // Drops the extension and its dot: "/a/b.tar.gz" gives "/a/b.tar".
    return p.left(p.size() - ext.size() - 1);
}

QString FileOps::deletingLastPathComponent(const QString& path) {
    const QString p = stripTrailingSlashes(cleanSlashes(path));
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    // "file" gives an empty string, "/a" gives "/", and "/a/b/" gives "/a".
    if (slash < 0)
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    return p.left(slash);
}

QString FileOps::appendingPathComponent(const QString& base, const QString& component) {
    if (base.isEmpty())
        return stripTrailingSlashes(cleanSlashes(component));
    return stripTrailingSlashes(cleanSlashes(base + QLatin1Char('/') + component));
}

QString FileOps::appendingPathExtension(const QString& path, const QString& ext) {
    const QString p = stripTrailingSlashes(cleanSlashes(path));
    return ext.isEmpty() ? p : p + QLatin1Char('.') + ext;
}

QString FileOps::canonical(const QString& path) {
    if (path.isEmpty())
        return {};
    // cleanPath removes "." and ".." as text before any resolving, so ".." is applied before a
    // symlink is followed.
    QString abs = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Resolve the longest existing prefix, then append the rest as cleaned text.
    QString head = abs;
    QStringList tail;
    // canonicalFilePath is empty for a missing path, so trailing components are peeled off until a
    // prefix exists. With /l linking to /d, "/l/new/x" keeps "new" and "x" and rebuilds
    // "/d/new/x".
    while (!head.isEmpty()) {
        const QString c = QFileInfo(head).canonicalFilePath();
        if (!c.isEmpty()) {
            QString result = c;
            // Components were collected last first, so reverse iteration restores their order.
            for (auto it = tail.crbegin(); it != tail.crend(); ++it)
                result = appendingPathComponent(result, *it);
            return QDir::cleanPath(result);
        }
        const qsizetype slash = head.lastIndexOf(QLatin1Char('/'));
        // slash 0 means only a top-level name is left; if it too is missing, the cleaned absolute
        // path is returned unresolved.
        if (slash <= 0)
            break;
        tail << head.mid(slash + 1);
        head = head.left(slash);
    }
    return abs;
}

bool FileOps::isInside(const QString& base, const QString& path) {
    if (base.isEmpty() || path.isEmpty())
        return false;
    const QString b = canonical(base), p = canonical(path);
    if (b == p)
        return true;
    // The trailing slash makes the test component-wise: base "/a/b" contains "/a/b/c" but not
    // "/a/bc".
    const QString prefix = b.endsWith(QLatin1Char('/')) ? b : b + QLatin1Char('/');
    return p.startsWith(prefix);
}

bool FileOps::isSafeName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

std::optional<QString> FileOps::childPath(const QString& folder, const QString& name) {
    if (folder.isEmpty() || !isSafeName(name))
        return std::nullopt;
    const QString result = appendingPathComponent(folder, name);
    // The check is made after resolving symlinks, so a safe name that is itself a link leading out
    // of the folder is refused.
    if (!isStrictlyInside(folder, result))
        return std::nullopt;
    return result;
}

std::optional<QString> FileOps::descendantPath(const QString& folder, const QString& relative) {
    if (folder.isEmpty() || relative.isEmpty() || relative.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // Empty parts are skipped, so "a//b" becomes "a/b"; each remaining part must be a safe name,
    // which refuses "." and "..".
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    for (const QString& part : parts)
        if (!isSafeName(part))
            return std::nullopt;
    const QString result = appendingPathComponent(folder, parts.join(QLatin1Char('/')));
    if (!isStrictlyInside(folder, result))
        return std::nullopt;
    return result;
}

bool FileOps::exists(const QString& path) {
    return !path.isEmpty() && lexists(QFile::encodeName(path));
}

bool FileOps::isDirectory(const QString& path) {
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileOps::copyRecursively(const QString& from, const QString& to, QString* error) {
    const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(to);
    struct stat st;
    // lstat, so a symlink source is copied as a link rather than followed.
    if (lstat(src.constData(), &st) != 0) {
        setError(error, sysError(errno));
        return false;
    }
    if (lexists(dst)) {
        setError(error, QStringLiteral("An item named \"%1\" already exists.").arg(lastPathComponent(to)));
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        char buf[4096];
        const ssize_t n = readlink(src.constData(), buf, sizeof buf - 1);
        // The link's target text is copied unchanged, so a relative target stays relative to the
        // new location.
        if (n < 0 || symlink(QByteArray(buf, int(n)).constData(), dst.constData()) != 0) {
            setError(error, sysError(errno));
            return false;
        }
        return true;
    }
    if (S_ISDIR(st.st_mode)) {
        // Writable while it fills, then the source's own mode (a read-only folder copies too).
        if (mkdir(dst.constData(), (st.st_mode & 07777) | S_IRWXU) != 0) {
            setError(error, sysError(errno));
            return false;
        }
        QDir dir(from);
        const auto names =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // The first failure stops the copy and leaves the partial tree for the caller to remove.
        for (const QString& n : names)
            if (!copyRecursively(from + QLatin1Char('/') + n, to + QLatin1Char('/') + n, error))
                return false;
        // The source mode is applied only after the children are in place; chmod's result is not
        // checked.
        chmod(dst.constData(), st.st_mode & 07777);
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        // Pipes, sockets and devices would block or never end.
        setError(error, QStringLiteral("\"%1\" is not a regular file.").arg(lastPathComponent(from)));
        return false;
    }
    return copyFile(src, dst, st, error, from);
}

bool FileOps::moveWithoutReplacing(const QString& from, const QString& to, QString* error) {
    const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(to);
    if (!lexists(src)) {
        setError(error, QStringLiteral("\"%1\" no longer exists.").arg(lastPathComponent(from)));
        return false;
    }
    if (lexists(dst)) {
        setError(error, QStringLiteral("An item named \"%1\" already exists.").arg(lastPathComponent(to)));
        return false;
    }
    // Only a folder can hold its target; a file skips resolving both paths.
    if (QFileInfo(from).isDir() && isInside(from, to)) {
        setError(error, QStringLiteral("A folder cannot be moved into itself."));
        return false;
    }
    // Starting at EXDEV sends the forced cross-device mode straight to the copy path.
    int err = EXDEV;
    if (!g_forceCrossDevice) {
        // RENAME_NOREPLACE has the kernel refuse an existing target atomically, and EEXIST becomes
        // the "already exists" message.
        if (renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
            return true;
        err = errno;
        if (err == EINVAL || err == ENOSYS) {
            // The file system cannot refuse atomically: check, then rename.
            if (lexists(dst)) {
                setError(error,
                         QStringLiteral("An item named \"%1\" already exists.").arg(lastPathComponent(to)));
                return false;
            }
            if (rename(src.constData(), dst.constData()) == 0)
                return true;
            err = errno;
        }
    }
    if (err != EXDEV) {
        setError(error,
                 err == EEXIST
                     ? QStringLiteral("An item named \"%1\" already exists.").arg(lastPathComponent(to))
                     : sysError(err));
        return false;
    }
    // Across file systems: copy beside the target, move into place, then remove the source.
    const QString parent = deletingLastPathComponent(to);
    // Staging in the target's own folder keeps the final rename on the target's file system. The
    // process id and counter are appended to the name, so the second move of process 4242 ends in
    // "-4242-2".
    const QString staging = appendingPathComponent(
        parent, QStringLiteral(".pagewick-move-%1-%2").arg(getpid()).arg(++g_stagingCounter));
    if (!copyRecursively(from, staging, error)) {
        removeRecursively(staging);
        return false;
    }
    const QByteArray stg = QFile::encodeName(staging);
    // The copy is placed with the same no-replace rename, and the same check-then-rename fallback,
    // as a direct move.
    if (renameat2(AT_FDCWD, stg.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) != 0) {
        const int e = errno;
        if ((e == EINVAL || e == ENOSYS) && !lexists(dst) && rename(stg.constData(), dst.constData()) == 0) {
            // fall through to removing the source
        } else {
            removeRecursively(staging);
            setError(error,
                     e == EEXIST
                         ? QStringLiteral("An item named \"%1\" already exists.").arg(lastPathComponent(to))
                         : sysError(e));
            return false;
        }
    }
    // The source is removed only once the copy is in place; the result of that removal is not
    // checked.
    removeRecursively(from);
    return true;
}

bool FileOps::writeAtomically(const QString& path, const QByteArray& data, QString* error) {
    // QSaveFile writes to a temporary file and renames it over the path on commit.
    QSaveFile f(path);
    // Unbuffered: a buffered flush that writes only part (a full disk) can still commit.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setError(error, f.errorString());
        return false;
    }
    // Cleared so that a short write with no system error falls back to QSaveFile's own error text.
    errno = 0;
    if (f.write(data) != data.size()) {
        const int err = errno;
        // Abandons the temporary file, so the existing file at the path is left as it was.
        f.cancelWriting();
        setError(error, err ? sysError(err) : f.errorString());
        return false;
    }
    if (!f.commit()) {
        setError(error, f.errorString());
        return false;
    }
    return true;
}

bool FileOps::writeNewAtomically(const QString& path, const QByteArray& data, QString* error) {
    // Staged in the same folder so the move into place is a rename, not a copy; if anything exists
    // at the path, the move fails and the staged file is removed.
    const QString staged = stagingPath(deletingLastPathComponent(path));
    if (!writeAtomically(staged, data, error))
        return false;
    if (moveWithoutReplacing(staged, path, error))
        return true;
    QFile::remove(staged);
    return false;
}

void FileOps::walk(const QString& root, const std::function<bool(const QFileInfo&)>& visit) {
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Returning false ends the walk at once, with no further entries visited.
        if (!visit(it.fileInfo()))
            return;
    }
}

bool FileOps::removeRecursively(const QString& path, QString* error) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    // A path that is already gone counts as removed, and lstat means a link is removed, not its
    // target.
    if (lstat(p.constData(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        QDir dir(path);
        const auto names =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        bool ok = true;
        for (const QString& n : names)
            ok = removeRecursively(path + QLatin1Char('/') + n, error) && ok;
        if (rmdir(p.constData()) != 0) {
            setError(error, sysError(errno));
            return false;
        }
        return ok;
    }
    if (unlink(p.constData()) != 0) {
        setError(error, sysError(errno));
        return false;
    }
    return true;
}

QString FileOps::firstFreeName(const QString& folder, const QString& name) {
    if (!exists(appendingPathComponent(folder, name)))
        return name;
    const bool dir = isDirectory(appendingPathComponent(folder, name));
    // Folders are never split at a dot: a folder "Photos.old" gives "Photos.old 1", while
    // "Report.pdf" gives "Report 1.pdf".
    const QString ext = dir ? QString() : pathExtension(name);
    const QString base = ext.isEmpty() ? name : name.left(name.size() - ext.size() - 1);
    // Numbers are tried from 1 upward with no limit until a name is free.
    for (int n = 1;; ++n) {
        const QString candidate = appendingPathExtension(base + QLatin1Char(' ') + QString::number(n), ext);
        if (!exists(appendingPathComponent(folder, candidate)))
            return candidate;
    }
}

int FileOps::entryCount(const QString& folder) {
    DIR* d = opendir(QFile::encodeName(folder).constData());
    if (!d)
        return -1;
    int n = 0;
    // Every entry except "." and ".." is counted, hidden ones included; -1 means opendir failed.
    while (dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            ++n;
    }
    closedir(d);
    return n;
}

void FileOps::setForceCrossDevice(bool on) {
    g_forceCrossDevice = on;
}

namespace {
// Writes one file's or folder's data and entries to disk (links are left alone).
void syncOne(const QString& path) {
    // O_NOFOLLOW makes opening a symlink fail, so links are skipped. fsync on a folder descriptor
    // makes its entries durable, and errors are ignored.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Makes the item that is about to take an old one's place durable: a file, or every
// file and folder of a tree. Only that item, never the whole file system.
void flush(const QString& path) {
    // Every file and subfolder is synced before the top item, so the tree is on disk before it
    // takes the old one's place.
    if (FileOps::isDirectory(path))
        FileOps::walk(path, [](const QFileInfo& info) {
            if (!info.isSymLink())
                syncOne(info.filePath());
            return true;
        });
    syncOne(path);
}

void removeReplaced(const QString& path) {
    // A failed removal is only logged; the replacement itself still counts as done.
    if (!FileOps::removeRecursively(path))
        Log::error(QStringLiteral("Could not remove the replaced item left at %1").arg(path));
}
} // namespace

QString FileOps::stagingPath(const QString& folder) {
    // Uses the first 12 characters of a random UUID's text after a leading dot, which hides the
    // entry.
    return appendingPathComponent(folder, QStringLiteral(".pagewick-") +
                                              QUuid::createUuid().toString(QUuid::Id128).left(12));
}

bool FileOps::replaceSafely(const QString& staged, const QString& target, QString* error) {
    if (!exists(target))
        return moveWithoutReplacing(staged, target, error);
    const QString folder = deletingLastPathComponent(target);
    flush(staged);
    const QByteArray from = QFile::encodeName(staged), to = QFile::encodeName(target);
    // One atomic swap where the file system offers it; the old item then sits at `staged`.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        // Syncing the folder makes the swap durable before the old item, now at `staged`, is
        // deleted.
        syncOne(folder);
        removeReplaced(staged);
        return true;
    }
    // Without an atomic exchange, the old item is first moved to a fresh hidden name in the same
    // folder.
    const QString aside = stagingPath(folder);
    if (!moveWithoutReplacing(target, aside, error))
        return false;
    if (!moveWithoutReplacing(staged, target, error)) {
        // Puts the old item back so the target is as it was; the result of this restore is not
        // checked.
        moveWithoutReplacing(aside, target);
        return false;
    }
    syncOne(folder);
    removeReplaced(aside);
    return true;
}

} // namespace fnd
