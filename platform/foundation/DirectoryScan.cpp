/*
 * Lists a folder through Linux's getdents64 call, reading raw entry records into a 32 KiB buffer
 * on the folder's descriptor. Each entry is then stat'ed relative to that descriptor, so no path
 * is joined. The entry's own stat supplies its size and time, and a link is followed only to
 * decide whether it is a folder. The entries of every folder are counted by opening it and reading
 * it through once.
 */
#include "foundation/DirectoryScan.h"

#include <QFile>

#include <array>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fnd {

namespace {
// The entries of a folder read through its descriptor: a buffer of names, no allocation each.
class DirectoryEntries {
  public:
    explicit DirectoryEntries(int dirFd) : m_fd(dirFd) {}
    // The next name, or nullptr at the end (or on a read error).
    const char* next() {
        // Refills once the buffer is used up; a result of 0 means the end, and a negative one an
        // error, and either ends the walk.
        while (m_at >= m_filled) {
            const long n = ::syscall(SYS_getdents64, m_fd, m_buffer.data(), m_buffer.size());
            if (n <= 0)
                return nullptr;
            m_filled = size_t(n);
            m_at = 0;
        }
        const auto* e = reinterpret_cast<const dirent64*>(m_buffer.data() + m_at);
        // Records vary in length; d_reclen is the distance to the next one.
        m_at += e->d_reclen;
        return e->d_name;
    }

  private:
    int m_fd;
    // Aligned so a record at the buffer's start can be read as a dirent64.
    alignas(dirent64) std::array<char, 32 * 1024> m_buffer{};
    size_t m_filled = 0;
    size_t m_at = 0;
};

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Entries directly inside the folder `name` of `parentFd`; -1 when it cannot be read.
int countEntries(int parentFd, const char* name) {
    // Opened relative to the parent's descriptor, so no path is built.
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Kept on the heap because each reader carries a 32 KiB buffer.
    auto entries = std::make_unique<DirectoryEntries>(fd);
    int n = 0;
    while (const char* child = entries->next())
        if (!isDotOrDotDot(child))
            ++n;
    ::close(fd);
    // A read error partway through yields the count so far, not -1.
    return n;
}
} // namespace

bool DirectoryScan::forEach(const QString& folder, const std::function<void(const Entry&)>& fn) {
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    auto entries = std::make_unique<DirectoryEntries>(dirFd);
    while (const char* name = entries->next()) {
        if (isDotOrDotDot(name))
            continue;
        struct stat own;
        // The entry's own stat: for a link, the size and time are the link's, not the target's.
        if (fstatat(dirFd, name, &own, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        struct stat target = own;
        // A dangling link fails this stat and is left out.
        if (S_ISLNK(own.st_mode) && fstatat(dirFd, name, &target, 0) != 0)
            continue;
        Entry entry;
        entry.name = name;
        entry.isFolder = S_ISDIR(target.st_mode);
        entry.size = qint64(own.st_size);
        // Milliseconds from seconds and nanoseconds: 2 s and 999,999,999 ns give 2999.
        entry.modifiedMs = qint64(own.st_mtim.tv_sec) * 1000 + own.st_mtim.tv_nsec / 1000000;
        if (entry.isFolder)
            entry.childCount = countEntries(dirFd, name);
        fn(entry);
    }
    ::close(dirFd);
    return true;
}

} // namespace fnd
