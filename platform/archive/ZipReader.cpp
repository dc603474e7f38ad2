/*
 * Reads zip archives through minizip for the directory walk and through ZipEntryData for the entry
 * data, both over the same archive file. open keeps a raw descriptor for ZipEntryData and gives
 * minizip file callbacks that hide any bytes in front of the archive. entries and extractAll each
 * walk the directory from its first record, and readCurrent turns a record into an Entry plus the
 * location of its data. extractCurrent then skips the entry, makes a folder, or streams the data
 * into a StagedFile that is committed only when size and CRC check out. Every walk moves minizip's
 * current-entry position, and everything needs a successful open.
 */
#include "archive/ZipReader.h"

#include "archive/EntryPath.h"
#include "archive/ExtractionFolder.h"
#include "archive/StagedFile.h"
#include "archive/ZipEntryData.h"
#include "foundation/FileOps.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arc {
namespace {
// Size of each of the two buffers used for reading and inflating: 1 MiB.
constexpr size_t kChunk = 1 << 20;
// Host value in the upper byte of "version made by" for which the upper 16 bits of the external
// attributes hold a Unix mode.
constexpr uLong kHostUnix = 3;
constexpr uLong kEncryptedFlag = 1;
// General-purpose flag bit 11: the name is UTF-8.
constexpr uLong kUtf8NamesFlag = 1 << 11;

unzFile handle(void* zip) {
    return static_cast<unzFile>(zip);
}

// The zip library sees the archive without the bytes in front of it (the prefix, whose
// length `opaque` points to), so every offset it reads from the archive fits.
voidpf openShifted(voidpf opaque, const void* name, int) {
    // "e" requests close-on-exec. The stream starts just after the prefix, so minizip's offset 0
    // is the archive's first byte.
    FILE* file = std::fopen(static_cast<const char*>(name), "rbe");
    if (file && fseeko(file, off_t(*static_cast<quint64*>(opaque)), SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}
uLong readShifted(voidpf, voidpf stream, void* buffer, uLong size) {
    return uLong(std::fread(buffer, 1, size, static_cast<FILE*>(stream)));
}
uLong writeNothing(voidpf, voidpf, const void*, uLong) {
    return 0;
}
ZPOS64_T tellShifted(voidpf opaque, voidpf stream) {
    const off_t at = ftello(static_cast<FILE*>(stream));
    const quint64 prefix = *static_cast<quint64*>(opaque);
    // Positions inside the prefix cannot be expressed in minizip's terms and are reported as
    // failure.
    return at < 0 || quint64(at) < prefix ? ZPOS64_T(-1) : ZPOS64_T(quint64(at) - prefix);
}
long seekShifted(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin) {
    FILE* file = static_cast<FILE*>(stream);
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        // Only absolute seeks need the prefix. Relative and end-relative seeks mean the same in
        // both views, because the archive ends where the file ends.
        return fseeko(file, off_t(offset + *static_cast<quint64*>(opaque)), SEEK_SET);
    case ZLIB_FILEFUNC_SEEK_CUR:
        return fseeko(file, off_t(offset), SEEK_CUR);
    case ZLIB_FILEFUNC_SEEK_END:
        return fseeko(file, off_t(offset), SEEK_END);
    default:
        return -1;
    }
}
int closeShifted(voidpf, voidpf stream) {
    return std::fclose(static_cast<FILE*>(stream));
}
int errorShifted(voidpf, voidpf stream) {
    return std::ferror(static_cast<FILE*>(stream));
}

// Zip stores local wall-clock time. A tm_isdst of -1 lets mktime decide on daylight saving, and
// the year is taken as a full year, hence the 1900. Results at or before the epoch, including
// mktime's -1 error, become 0, which StagedFile treats as no time set.
std::time_t localSeconds(const tm_unz& t) {
    std::tm local{};
    local.tm_sec = int(t.tm_sec);
    local.tm_min = int(t.tm_min);
    local.tm_hour = int(t.tm_hour);
    local.tm_mday = int(t.tm_mday);
    local.tm_mon = int(t.tm_mon);
    local.tm_year = int(t.tm_year) - 1900;
    local.tm_isdst = -1;
    const std::time_t seconds = mktime(&local);
    return seconds > 0 ? seconds : 0;
}
} // namespace

struct ZipReader::Current {
    Entry entry;
    std::time_t modified = 0;
    std::optional<ZipEntryLocation> location;
};

bool ZipReader::open(const QString& archivePath) {
    // Releases both handles of any previous archive, so one reader can be reopened.
    close();
    m_error.clear();
    m_name = fnd::FileOps::lastPathComponent(archivePath);
    // Entry data is read directly: the directory reader takes 64-bit sizes and offsets wrongly
    // on some builds, so they are taken from the records themselves.
    m_fd = ::open(QFile::encodeName(archivePath).constData(), O_RDONLY | O_CLOEXEC);
    // A self-extracting archive has a program in front; its offsets count from after it.
    m_prefix = m_fd >= 0 ? ZipEntryData::prefixLength(m_fd) : 0;
    // The callbacks read m_prefix through its address on every open, seek and tell, so it must
    // outlive m_zip; as a member it does.
    zlib_filefunc64_def shifted{&openShifted, &readShifted,  &writeNothing, &tellShifted,
                                &seekShifted, &closeShifted, &errorShifted, &m_prefix};
    if (m_fd >= 0)
        m_zip = unzOpen2_64(QFile::encodeName(archivePath).constData(), &shifted);
    // If either handle is missing, the open fails, and close releases whichever one did open.
    if (!m_zip || m_fd < 0) {
        close();
        m_error = archiveText("\"%1\" is not a zip archive that can be read.").arg(m_name);
        return false;
    }
    return true;
}

void ZipReader::close() {
    if (m_zip) {
        unzClose(handle(m_zip));
        m_zip = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool ZipReader::readCurrent(Current& current) {
    unz_file_info64 info{};
    // The first call learns the name's length; the second fills a buffer of exactly that size.
    if (unzGetCurrentFileInfo64(handle(m_zip), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    QByteArray raw(qsizetype(info.size_filename), Qt::Uninitialized);
    if (unzGetCurrentFileInfo64(handle(m_zip), &info, raw.data(), uLong(raw.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK)
        return false;
    const mode_t mode = mode_t(info.external_fa >> 16);
    current.entry.name = EntryPath::decodeZipName(raw, info.flag & kUtf8NamesFlag);
    // unzGetOffset64 gives the record's offset in minizip's shifted view, and locate adds the
    // prefix back. If the record cannot be located, location stays empty and size is 0, and
    // extraction later reports the entry as damaged.
    current.location = ZipEntryData::locate(m_fd, unzGetOffset64(handle(m_zip)), m_prefix);
    // Clamped so that a recorded size beyond qint64's range still fits the signed field.
    current.entry.size = current.location
                             ? qint64(std::min<quint64>(current.location->uncompressedSize,
                                                        quint64(std::numeric_limits<qint64>::max())))
                             : 0;
    current.entry.folder = EntryPath::namesFolder(current.entry.name);
    current.entry.link = (info.version >> 8) == kHostUnix && S_ISLNK(mode);
    current.entry.encrypted = info.flag & kEncryptedFlag;
    current.modified = localSeconds(info.tmu_date);
    return true;
}

QList<ZipReader::Entry> ZipReader::entries() {
    QList<Entry> list;
    if (!m_zip)
        return list;
    // An unreadable record ends the list early, so a damaged directory yields the entries before
    // it.
    for (int rc = unzGoToFirstFile(handle(m_zip)); rc == UNZ_OK; rc = unzGoToNextFile(handle(m_zip))) {
        Current current;
        if (!readCurrent(current))
            break;
        list << current.entry;
    }
    return list;
}

ArchiveResult ZipReader::extractAll(const QString& folder, bool overwrite, const ArchiveProgress& progress) {
    ArchiveResult result;
    if (!m_zip) {
        result.fail(m_error.isEmpty() ? archiveText("No archive is open.") : m_error);
        return result;
    }
    // Sizes come from the archive: a damaged one may be anything, so the sum saturates.
    qint64 total = 0;
    // This full walk finishes before extraction starts, so the same total is passed to every
    // progress call.
    for (const Entry& e : entries())
        if (e.size > 0 && __builtin_add_overflow(total, e.size, &total))
            total = std::numeric_limits<qint64>::max();
    if (!QDir().mkpath(folder)) {
        result.fail(archiveText("The folder \"%1\" could not be created.")
                        .arg(fnd::FileOps::lastPathComponent(folder)));
        return result;
    }
    // The buffers are members, reused by every entry of the extraction.
    m_in.resize(kChunk);
    m_out.resize(kChunk);
    qint64 done = 0;
    ExtractionFolder destination(folder);
    int rc = unzGoToFirstFile(handle(m_zip));
    // Per-entry failures do not end the loop; only a cancel, an unreadable record or the end of
    // the directory does.
    for (; rc == UNZ_OK && !result.cancelled; rc = unzGoToNextFile(handle(m_zip))) {
        Current current;
        if (!readCurrent(current)) {
            result.fail(archiveText("\"%1\" is damaged.").arg(m_name));
            return result;
        }
        extractCurrent(current, destination, overwrite, result, done, total, progress);
    }
    // A normal end gives UNZ_END_OF_LIST_OF_FILE. Any other stop code, unless the walk was
    // cancelled, means the directory broke partway.
    if (rc != UNZ_OK && rc != UNZ_END_OF_LIST_OF_FILE && !result.cancelled)
        result.fail(archiveText("\"%1\" is damaged; not every entry could be read.").arg(m_name));
    return result;
}

void ZipReader::extractCurrent(const Current& current, ExtractionFolder& folder, bool overwrite,
                               ArchiveResult& result, qint64& done, qint64 total,
                               const ArchiveProgress& progress) {
    const Entry& entry = current.entry;
    const auto relative = EntryPath::normalised(entry.name);
    // Entries whose names normalised rejects, links and encrypted entries are listed as skipped,
    // not failed.
    if (!relative || entry.link || entry.encrypted) {
        result.skipped << entry.name;
        return;
    }
    QString error;
    if (entry.folder) {
        if (!folder.makeFolder(*relative, &error))
            result.failEntry(entry.name, error);
        return;
    }
    const auto target = folder.fileTarget(*relative, &error);
    if (!target) {
        result.failEntry(entry.name, error);
        return;
    }
    // Without overwrite, any existing item fails the entry. A folder at the target fails it even
    // with overwrite, because a file cannot be renamed over a folder.
    if (fnd::FileOps::exists(*target) && (!overwrite || fnd::FileOps::isDirectory(*target))) {
        result.failEntry(entry.name, archiveText("An item named \"%1\" already exists.").arg(*relative));
        return;
    }
    // Tested after the name checks, so skipped or conflicting entries report that instead of
    // damage.
    if (!current.location) {
        result.failEntry(entry.name, archiveText("\"%1\" is damaged and was not extracted.").arg(entry.name));
        return;
    }
    StagedFile file(*target);
    // With nothing at the target, the data is written there directly. An existing file to be
    // overwritten is instead written beside it under a temporary name, so the old file survives a
    // failed extraction.
    if (!file.open(&error, StagedFile::Place::DirectWhenFree)) {
        result.failEntry(entry.name, error);
        return;
    }
    const auto outcome =
        ZipEntryData::read(m_fd, *current.location, m_in, m_out, [&](const char* data, size_t size) {
            if (!file.write(data, qint64(size), &error))
                return false;
            done += qint64(size);
            if (progress && !progress(done, total)) {
                result.cancelled = true;
                return false;
            }
            return true;
        });
    // Each return before commit leaves the StagedFile destructor to discard the partial file.
    switch (outcome) {
    case ZipEntryData::Outcome::Ok:
        break;
    case ZipEntryData::Outcome::UnknownMethod:
        result.failEntry(entry.name,
                         archiveText("\"%1\" is packed in a way that cannot be read.").arg(entry.name));
        return;
    case ZipEntryData::Outcome::Damaged:
        result.failEntry(entry.name, archiveText("\"%1\" is damaged and was not extracted.").arg(entry.name));
        return;
    case ZipEntryData::Outcome::Stopped:
        // Cancelling fails the whole result, while a write failure fails only this entry, with the
        // message that write left in `error`.
        if (result.cancelled)
            result.fail(archiveText("Unzipping was cancelled."));
        else
            result.failEntry(entry.name, error);
        return;
    }
    // The time is applied at commit, after every write, so the writes cannot change it again.
    file.setModificationTime(current.modified);
    // Replace is used because the decision about an existing item was already made above; for a
    // direct file, commit does no rename.
    if (!file.commit(StagedFile::Existing::Replace, &error)) {
        result.failEntry(entry.name, error);
        return;
    }
    ++result.written;
}

} // namespace arc
