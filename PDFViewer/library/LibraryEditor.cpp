/*
 * Carries out the library's paste, rename and remove on disk, and keeps the caller's recent list
 * and per-PDF state in step with what moved or vanished. Copies are built with POSIX calls under a
 * hidden staging name beside the target, so a partial copy never holds the final name. Replacing
 * an existing item goes through placeReplacing, which swaps atomically where renameat2 allows and
 * otherwise moves the old item aside first. After a move or removal, forgetMoved or remove drop
 * recent entries under the old path and call the removeState callback for the PDFs affected.
 */
#include "library/LibraryEditor.h"

#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include <QDebug>

#include <QFile>
#include <QUuid>

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using fnd::FileOps;
using fnd::Paths;

namespace {
// Compares the extension case-insensitively, so "Report.PDF" counts as well as "report.pdf".
bool isPdf(const QString& path) {
    return FileOps::pathExtension(path).toLower() == QLatin1String("pdf");
}

// Always returns false so a caller can write `return fail(...)`; the message is the path or name,
// then the system text for `err`.
bool fail(QString* error, const QString& what, int err) {
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(err));
    return false;
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    // Copying is deleted so that exactly one object owns and closes each descriptor.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool copyFile(const QByteArray& from, const QByteArray& to, mode_t mode, QString* error) {
    // O_NOFOLLOW makes the open fail when `from` is itself a link, so a link is never read through
    // here.
    const Fd in(::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (in.fd < 0)
        return fail(error, QFile::decodeName(from), errno);
    // O_EXCL refuses an existing `to`, so a copy never writes into something already there; only
    // the permission bits of the source's mode are kept.
    const Fd out(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777));
    if (out.fd < 0)
        return fail(error, QFile::decodeName(to), errno);
    // The kernel copies where it can; plain reads and writes otherwise.
    bool kernel = true;
    for (;;) {
        // Each kernel call asks for up to 1 GiB (1 << 30 bytes) and returns how many bytes it
        // copied, 0 at end of file.
        ssize_t n = kernel ? ::copy_file_range(in.fd, nullptr, out.fd, nullptr, 1 << 30, 0) : 0;
        // These errors mean the kernel copy is not offered for this pair of files, for instance
        // across file systems; the loop then switches to read and write for good and retries at
        // once.
        if (kernel && n < 0 &&
            (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            kernel = false;
            continue;
        }
        if (!kernel) {
            // One 1 MiB buffer per thread, reused across calls, so copies running on different
            // threads never share it.
            static thread_local QByteArray buffer(1 << 20, Qt::Uninitialized);
            n = ::read(in.fd, buffer.data(), size_t(buffer.size()));
            // A short write leaves part of the chunk pending; writing resumes from `done` until
            // all `n` bytes are out, and EINTR retries the same write.
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = ::write(out.fd, buffer.constData() + done, size_t(n - done));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    return fail(error, QFile::decodeName(to), errno);
                }
                done += w;
            }
        }
        // Zero from either path means end of file, so the copy is complete.
        if (n == 0)
            return true;
        // An interrupted call goes round again; any other error names the target for a kernel copy
        // and the source for a failed read.
        if (n < 0 && errno != EINTR)
            return fail(error, QFile::decodeName(kernel ? to : from), errno);
    }
}

// Copies a file, a link (as a link) or a folder tree; refuses pipes, sockets and devices,
// which a copy would hang on or misread.
bool copyTree(const QString& fromPath, const QString& toPath, QString* error) {
    const QByteArray from = QFile::encodeName(fromPath), to = QFile::encodeName(toPath);
    struct stat st;
    // lstat rather than stat, so a link is seen as a link and copied as one instead of being
    // followed.
    if (::lstat(from.constData(), &st) != 0)
        return fail(error, fromPath, errno);
    if (S_ISREG(st.st_mode))
        return copyFile(from, to, st.st_mode, error);
    if (S_ISLNK(st.st_mode)) {
        // The link text is read into a 4096-byte buffer; left(n) gives symlink a terminated string
        // of exactly the n bytes readlink returned.
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(from.constData(), target.data(), size_t(target.size()));
        if (n < 0 || ::symlink(target.left(n).constData(), to.constData()) != 0)
            return fail(error, toPath, errno);
        return true;
    }
    // Anything that is not a regular file, link or folder fails with ENOTSUP.
    if (!S_ISDIR(st.st_mode))
        return fail(error, fromPath, ENOTSUP);
    // Owner rights are added while the folder is being filled, so a read-only source folder still
    // accepts its children; the chmod below restores the source's own bits once every entry is
    // copied.
    if (::mkdir(to.constData(), (st.st_mode & 07777) | S_IRWXU) != 0)
        return fail(error, toPath, errno);
    const QStringList names =
        QDir(fromPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The first failing entry stops the walk and returns false with its error; what was already
    // copied stays for the caller to remove.
    for (const QString& name : names)
        if (!copyTree(fromPath + QLatin1Char('/') + name, toPath + QLatin1Char('/') + name, error))
            return false;
    ::chmod(to.constData(), st.st_mode & 07777);
    return true;
}

// Makes what was written in `folder`'s file system durable before an old item is given up.
void flush(const QString& folder) {
    // syncfs flushes the whole file system holding `folder`; if the folder cannot be opened,
    // nothing is flushed and no error is reported.
    const Fd fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.fd >= 0)
        ::syncfs(fd.fd);
}

// Lists `path` itself when it is a PDF and, for a folder, every PDF found beneath it.
QStringList pdfsIn(const QString& path) {
    QStringList out;
    if (isPdf(path))
        out << path;
    if (FileOps::isDirectory(path))
        FileOps::walk(path, [&](const QFileInfo& fi) {
            if (isPdf(fi.filePath()))
                out << fi.filePath();
            return true;
        });
    return out;
}
} // namespace

// `recent` is held by reference, so the list passed in must outlive the editor; removeState
// receives the path of each PDF whose state is to go.
LibraryEditor::LibraryEditor(QStringList& recent, std::function<void(const QString&)> removeState)
    : m_recent(recent), m_removeState(std::move(removeState)) {}

bool LibraryEditor::isSpecialFolder(const QString& path) {
    return Paths::isSame(path, Paths::privateFolder()) || Paths::isSame(path, Paths::backup()) ||
           Paths::isSame(path, Paths::recents());
}

LibraryEditor::PasteResult LibraryEditor::paste(const QStringList& sources, const QString& destination,
                                                bool move) {
    PasteResult result;
    // A trailing "/" or "." must not defeat the same-folder tests.
    const QString folder = FileOps::canonical(destination);
    // A refusal returns at once for the whole paste, and sources handled earlier in the loop stay
    // pasted.
    for (const QString& source : sources) {
        const QString name = FileOps::lastPathComponent(source);
        // A source whose parent is already the destination refuses the paste outright.
        if (FileOps::canonical(FileOps::deletingLastPathComponent(source)) == folder) {
            result.refusal = Refusal::SamePath;
            return result;
        }
        const auto target = FileOps::childPath(folder, name);
        // Into itself, or over a folder that holds the source: either would destroy it.
        if (FileOps::isInside(source, folder) ||
            (target && FileOps::exists(*target) && FileOps::isInside(*target, source))) {
            result.refusal = Refusal::SameFolder;
            return result;
        }
        // These sources are named in notDone and the loop carries on with the rest; a missing
        // target means the name cannot be made into a child of the destination.
        if (!target || !FileOps::isDirectory(folder) || !FileOps::exists(source) || isSpecialFolder(source) ||
            isSpecialFolder(*target)) {
            result.notDone << name;
            continue;
        }
        // Backup keeps plain files only; a folder stays where it is.
        if (FileOps::isInside(Paths::backup(), *target) && FileOps::isDirectory(source))
            continue;
        QString error;
        const bool done =
            move ? moveReplacing(source, *target, &error) : copyReplacing(source, *target, &error);
        if (!done) {
            qWarning().noquote() << "Paste of" << name << "failed:" << error;
            result.notDone << name;
            continue;
        }
        // Only a move changes paths, so only a move touches the recent list and per-PDF state.
        if (move) {
            forgetMoved(source, *target);
            result.recentChanged = true;
        }
    }
    return result;
}

bool LibraryEditor::rename(const QString& from, const QString& to, QString* error) {
    // Either end being a special folder refuses the rename before anything on disk is touched.
    if (isSpecialFolder(from) || isSpecialFolder(to)) {
        if (error)
            *error = QStringLiteral("This folder cannot be renamed.");
        return false;
    }
    // A real rename where it can; across file systems the old item goes only after a complete copy.
    if (!FileOps::moveWithoutReplacing(from, to, error))
        return false;
    forgetMoved(from, to);
    return true;
}

bool LibraryEditor::remove(const QString& path, QString* error) {
    if (isSpecialFolder(path)) {
        if (error)
            *error = QStringLiteral("This folder cannot be removed.");
        return false;
    }
    if (!FileOps::exists(path)) {
        if (error)
            *error = QStringLiteral("\"%1\" no longer exists.").arg(FileOps::lastPathComponent(path));
        return false;
    }
    // The PDFs are collected before removal, because afterwards they can no longer be found.
    const QStringList pdfs = pdfsIn(path);
    // The result counts as removed only when removeRecursively reports success and the path is
    // really gone.
    const bool removed = FileOps::removeRecursively(path, error) && !FileOps::exists(path);
    // Whatever vanished is forgotten, also when part of a folder stayed behind.
    for (const QString& pdf : pdfs)
        if (!FileOps::exists(pdf))
            m_removeState(pdf);
    // Only recent entries under `path` that no longer exist are dropped, so survivors of a partial
    // removal stay listed.
    m_recent.erase(std::remove_if(m_recent.begin(), m_recent.end(),
                                  [&](const QString& entry) {
                                      return FileOps::isInside(path, entry) && !FileOps::exists(entry);
                                  }),
                   m_recent.end());
    return removed;
}

bool LibraryEditor::copyReplacing(const QString& source, const QString& target, QString* error) {
    // The copy is made under a hidden name, so a partial copy never takes the target's place.
    const QString folder = FileOps::deletingLastPathComponent(target);
    // The staging name sits in the target's own folder, so the final placement is a rename within
    // one file system.
    const QString staged = stagingPath(folder);
    if (!copyTree(source, staged, error)) {
        FileOps::removeRecursively(staged);
        return false;
    }
    // The flush happens only when an old item is about to be replaced, making the new copy durable
    // before the old one is discarded.
    if (FileOps::exists(target))
        flush(folder);
    if (!placeReplacing(staged, target, error)) {
        FileOps::removeRecursively(staged);
        return false;
    }
    return true;
}

bool LibraryEditor::moveReplacing(const QString& source, const QString& target, QString* error) {
    if (!FileOps::exists(target))
        return FileOps::moveWithoutReplacing(source, target, error);
    const QString staged = stagingPath(FileOps::deletingLastPathComponent(target));
    // The source is first moved beside the target; if placing it fails it is moved back, and only
    // a failed move back is logged.
    if (!FileOps::moveWithoutReplacing(source, staged, error))
        return false;
    if (!placeReplacing(staged, target, error)) {
        if (!FileOps::moveWithoutReplacing(staged, source))
            qWarning().noquote() << "Could not put back" << source << "from" << staged;
        return false;
    }
    return true;
}

bool LibraryEditor::placeReplacing(const QString& staged, const QString& target, QString* error) {
    if (!FileOps::exists(target))
        return FileOps::moveWithoutReplacing(staged, target, error);
    const QByteArray from = QFile::encodeName(staged), to = QFile::encodeName(target);
    // One atomic swap where the file system offers it; the old item then sits at `staged`.
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        // After a successful swap the target name was never missing; failing to remove the old
        // item is only logged and still counts as success.
        if (!FileOps::removeRecursively(staged))
            qWarning().noquote() << "Could not remove the replaced item left at" << staged;
        return true;
    }
    // Without the swap the old item moves to a second hidden name and the new one takes its place;
    // if that second move fails, the old item is moved back, and once placed, the old item is
    // removed.
    const QString aside = stagingPath(FileOps::deletingLastPathComponent(target));
    if (!FileOps::moveWithoutReplacing(target, aside, error))
        return false;
    if (!FileOps::moveWithoutReplacing(staged, target, error)) {
        FileOps::moveWithoutReplacing(aside, target);
        return false;
    }
    if (!FileOps::removeRecursively(aside))
        qWarning().noquote() << "Could not remove the replaced item left at" << aside;
    return true;
}

// The name starts with a dot and ends in the first 12 of the 32 hex digits of a random UUID; the
// Id128 form has no braces or dashes.
QString LibraryEditor::stagingPath(const QString& folder) {
    return FileOps::appendingPathComponent(folder, QStringLiteral(".pagewick-") +
                                                       QUuid::createUuid().toString(QUuid::Id128).left(12));
}

void LibraryEditor::forgetMoved(const QString& oldPath, const QString& nowAt) {
    // Every recent entry under the old path is dropped, since those paths no longer exist.
    m_recent.erase(std::remove_if(m_recent.begin(), m_recent.end(),
                                  [&](const QString& entry) { return FileOps::isInside(oldPath, entry); }),
                   m_recent.end());
    // A moved PDF loses its stored state, and a moved folder loses it for each PDF now beneath its
    // new place.
    if (isPdf(oldPath))
        m_removeState(oldPath);
    if (FileOps::isDirectory(nowAt))
        for (const QString& pdf : pdfsIn(nowAt))
            m_removeState(pdf);
}
