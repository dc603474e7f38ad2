/*
 * Streams regular files into a zip archive built with minizip on a StagedFile's temporary path.
 * create opens the staging file and the zip handle, addFile is called once per entry, and close
 * writes the central directory and then commits the staged file to its real path under the chosen
 * Existing rule. Each file is read through one reused 1 MiB buffer and deflated, with progress and
 * cancellation checked after every chunk. Only the first error message is kept. discard, which the
 * destructor also calls, closes the handle and drops the staged file without committing it.
 */
#include "archive/ZipWriter.h"

#include "foundation/FileOps.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace arc {
namespace {
// Read size per chunk (1 MiB); the buffer is sized to this once in create.
constexpr size_t kChunk = 1 << 20;
// Version-made-by value whose high byte marks a Unix host, so readers interpret external_fa below
// as a Unix mode.
constexpr uLong kMadeByUnix = (3 << 8) | 30;
constexpr uLong kUtf8NamesFlag = 1 << 11;
// Files at or above the 32-bit size limit are opened as zip64 entries, because the plain header
// fields cannot hold their size.
constexpr qint64 kZip64Threshold = 0xffffffffLL;

zipFile handle(void* zip) {
    return static_cast<zipFile>(zip);
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

  private:
    int m_fd;
};

// Converts to the local broken-down time that zip dates use. Any time before 1980, such as a 1970
// mtime where tm_year is 70, becomes 1980-01-01 00:00:00 because the format cannot express it.
tm_zip dosTime(std::time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    tm_zip t{};
    if (local.tm_year < 80) { // the format starts in 1980
        t.tm_year = 1980;
        t.tm_mday = 1;
        return t;
    }
    t.tm_sec = uInt(local.tm_sec);
    t.tm_min = uInt(local.tm_min);
    t.tm_hour = uInt(local.tm_hour);
    t.tm_mday = uInt(local.tm_mday);
    t.tm_mon = uInt(local.tm_mon);
    // tm_zip holds the full year, so 2024 is stored as 2024 and not as the 124 that std::tm uses.
    t.tm_year = uInt(local.tm_year + 1900);
    return t;
}
} // namespace

ZipWriter::ZipWriter() = default;

ZipWriter::~ZipWriter() {
    discard();
}

// Keeps the first message, so a later failure such as close after a cancel does not hide the
// cause. It returns false so callers can write "return fail(...)".
bool ZipWriter::fail(const QString& text) {
    if (m_error.isEmpty())
        m_error = text;
    return false;
}

bool ZipWriter::create(const QString& archivePath, StagedFile::Existing existing) {
    // Reusing a writer drops any archive it had open and resets error, cancel and progress state.
    discard();
    m_error.clear();
    m_cancelled = false;
    m_done = 0;
    m_existing = existing;
    m_file = std::make_unique<StagedFile>(archivePath);
    QString error;
    if (!m_file->open(&error)) {
        m_file.reset();
        return fail(error);
    }
    struct stat st;
    // Records the identity of the staging file so addFile can refuse to pack the archive into
    // itself, which can happen when it is staged inside the folder being zipped.
    if (stat(QFile::encodeName(m_file->tempPath()).constData(), &st) == 0) {
        m_dev = st.st_dev;
        m_ino = st.st_ino;
    }
    m_zip = zipOpen64(QFile::encodeName(m_file->tempPath()).constData(), APPEND_STATUS_CREATE);
    if (!m_zip) {
        m_file.reset();
        return fail(archiveText("The archive \"%1\" could not be created.")
                        .arg(fnd::FileOps::lastPathComponent(archivePath)));
    }
    m_buffer.resize(kChunk);
    return true;
}

ZipWriter::Added ZipWriter::addFile(const QString& filePath, const QString& entryName) {
    if (!m_zip) {
        fail(archiveText("No archive is open for writing."));
        return Added::Failed;
    }
    // Links are never followed and special files never opened for reading: a FIFO would block.
    const FileDescriptor fd(
        ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    // fstat on the opened descriptor checks the very file that will be read, not a path that could
    // change in between.
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_dev == m_dev && st.st_ino == m_ino))
        return Added::Unreadable;
    // Now that the file is known to be regular, O_NONBLOCK is cleared again so reads block
    // normally.
    fcntl(fd.get(), F_SETFL, O_RDONLY);
    posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    zip_fileinfo info{};
    info.tmz_date = dosTime(st.st_mtime);
    // The Unix mode, including file type and permission bits, goes in the high 16 bits of the
    // external attributes.
    info.external_fa = uLong(st.st_mode & 0xffff) << 16;
    const QByteArray name = entryName.toUtf8();
    // The zip64 choice is fixed from the size at open time.
    const int zip64 = st.st_size >= kZip64Threshold ? 1 : 0;
    // Raw deflate (negative window bits) at the default level, with no extra fields, comment or
    // password. The made-by value and UTF-8 flag mark the name as Unix and UTF-8.
    if (zipOpenNewFileInZip4_64(handle(m_zip), name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, kUtf8NamesFlag,
                                zip64) != ZIP_OK) {
        fail(archiveText("\"%1\" could not be added to the archive.").arg(entryName));
        return Added::Failed;
    }
    for (;;) {
        const ssize_t n = ::read(fd.get(), m_buffer.data(), m_buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The entry is closed before reporting Failed, but the caller must still treat the
            // archive as unfinishable.
            zipCloseFileInZip(handle(m_zip));
            fail(
                archiveText("\"%1\" could not be read: %2")
                    .arg(fnd::FileOps::lastPathComponent(filePath), QString::fromLocal8Bit(strerror(errno))));
            return Added::Failed;
        }
        if (n == 0)
            break;
        if (zipWriteInFileInZip(handle(m_zip), m_buffer.data(), unsigned(n)) != ZIP_OK) {
            zipCloseFileInZip(handle(m_zip));
            fail(archiveText("The archive could not be written; the disk may be full."));
            return Added::Failed;
        }
        // m_done counts bytes read across all files added since create, which matches the total
        // given to setProgress.
        m_done += n;
        // A progress callback that returns false cancels the whole archive, not only this entry.
        if (m_progress && !m_progress(m_done, m_total)) {
            zipCloseFileInZip(handle(m_zip));
            m_cancelled = true;
            fail(archiveText("Zipping was cancelled."));
            return Added::Failed;
        }
    }
    if (zipCloseFileInZip(handle(m_zip)) != ZIP_OK) {
        fail(archiveText("The archive could not be written; the disk may be full."));
        return Added::Failed;
    }
    return Added::Yes;
}

bool ZipWriter::close() {
    if (!m_zip)
        return fail(archiveText("No archive is open for writing."));
    // zipClose writes the central directory. The handle is gone afterwards whatever the outcome,
    // so discard will not close it again.
    const int rc = zipClose(handle(m_zip), nullptr);
    m_zip = nullptr;
    if (rc != ZIP_OK) {
        m_file.reset();
        return fail(archiveText("The archive could not be written; the disk may be full."));
    }
    QString error;
    // Only here does the archive appear at its path. Keep makes the commit fail if a file is
    // already there.
    const bool committed = m_file->commit(m_existing, &error);
    m_file.reset();
    // Returns true on commit; otherwise it records the commit error (if no earlier one) and
    // returns false.
    return committed || fail(error);
}

void ZipWriter::discard() {
    if (m_zip) {
        // Closes the handle so minizip frees it. Dropping the StagedFile without commit leaves the
        // target path untouched.
        zipClose(handle(m_zip), nullptr);
        m_zip = nullptr;
    }
    m_file.reset();
}

} // namespace arc
