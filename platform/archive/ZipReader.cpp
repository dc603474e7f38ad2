#include "archive/ZipReader.h"

#include "archive/EntryPath.h"
#include "archive/ExtractionFolder.h"
#include "archive/StagedFile.h"
#include "foundation/FileOps.h"

#include <QDir>
#include <QFile>

#include <minizip/unzip.h>
#include <sys/stat.h>

namespace arc {
namespace {
constexpr size_t kChunk = 1 << 20;
constexpr uLong kHostUnix = 3;
constexpr uLong kEncryptedFlag = 1;
constexpr uLong kUtf8NamesFlag = 1 << 11;

unzFile handle(void* zip) { return static_cast<unzFile>(zip); }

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
};

bool ZipReader::open(const QString& archivePath) {
    close();
    m_error.clear();
    m_name = fnd::FileOps::lastPathComponent(archivePath);
    m_zip = unzOpen64(QFile::encodeName(archivePath).constData());
    if (!m_zip) {
        m_error = QStringLiteral("\"%1\" is not a zip archive that can be read.").arg(m_name);
        return false;
    }
    return true;
}

void ZipReader::close() {
    if (m_zip) {
        unzClose(handle(m_zip));
        m_zip = nullptr;
    }
}

bool ZipReader::readCurrent(Current& current) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(handle(m_zip), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    QByteArray raw(qsizetype(info.size_filename), Qt::Uninitialized);
    if (unzGetCurrentFileInfo64(handle(m_zip), &info, raw.data(), uLong(raw.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    const mode_t mode = mode_t(info.external_fa >> 16);
    current.entry.name = EntryPath::decodeZipName(raw, info.flag & kUtf8NamesFlag);
    current.entry.size = qint64(info.uncompressed_size);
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
        result.fail(m_error.isEmpty() ? QStringLiteral("No archive is open.") : m_error);
        return result;
    }
    qint64 total = 0;
    for (const Entry& e : entries())
        total += e.size;
    if (!QDir().mkpath(folder)) {
        result.fail(QStringLiteral("The folder \"%1\" could not be created.").arg(fnd::FileOps::lastPathComponent(folder)));
        return result;
    }
    m_buffer.resize(kChunk);
    qint64 done = 0;
    ExtractionFolder destination(folder);
    int rc = unzGoToFirstFile(handle(m_zip));
    for (; rc == UNZ_OK && !result.cancelled; rc = unzGoToNextFile(handle(m_zip))) {
        Current current;
        if (!readCurrent(current)) {
            result.fail(QStringLiteral("\"%1\" is damaged.").arg(m_name));
            return result;
        }
        extractCurrent(current, destination, overwrite, result, done, total, progress);
    }
    if (rc != UNZ_OK && rc != UNZ_END_OF_LIST_OF_FILE && !result.cancelled)
        result.fail(QStringLiteral("\"%1\" is damaged; not every entry could be read.").arg(m_name));
    return result;
}

void ZipReader::extractCurrent(const Current& current, ExtractionFolder& folder, bool overwrite, ArchiveResult& result,
                               qint64& done, qint64 total, const ArchiveProgress& progress) {
    const Entry& entry = current.entry;
    const auto relative = EntryPath::normalised(entry.name);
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
    if (fnd::FileOps::exists(*target) && (!overwrite || fnd::FileOps::isDirectory(*target))) {
        result.failEntry(entry.name, QStringLiteral("An item named \"%1\" already exists.").arg(*relative));
        return;
    }
    if (unzOpenCurrentFile(handle(m_zip)) != UNZ_OK) {
        result.failEntry(entry.name, QStringLiteral("\"%1\" uses a method that cannot be read.").arg(entry.name));
        return;
    }
    StagedFile file(*target);
    if (!file.open(&error, StagedFile::Place::DirectWhenFree)) {
        unzCloseCurrentFile(handle(m_zip));
        result.failEntry(entry.name, error);
        return;
    }
    for (;;) {
        const int n = unzReadCurrentFile(handle(m_zip), m_buffer.data(), unsigned(m_buffer.size()));
        if (n == 0)
            break;
        if (n < 0) {
            unzCloseCurrentFile(handle(m_zip));
            result.failEntry(entry.name, QStringLiteral("\"%1\" is damaged and was not extracted.").arg(entry.name));
            return;
        }
        if (!file.write(m_buffer.data(), n, &error)) {
            unzCloseCurrentFile(handle(m_zip));
            result.failEntry(entry.name, error);
            return;
        }
        done += n;
        if (progress && !progress(done, total)) {
            unzCloseCurrentFile(handle(m_zip));
            result.cancelled = true;
            result.fail(QStringLiteral("Unzipping was cancelled."));
            return;
        }
    }
    if (unzCloseCurrentFile(handle(m_zip)) != UNZ_OK) { // CRC mismatch
        result.failEntry(entry.name, QStringLiteral("\"%1\" is damaged and was not extracted.").arg(entry.name));
        return;
    }
    file.setModificationTime(current.modified);
    if (!file.commit(StagedFile::Existing::Replace, &error)) {
        result.failEntry(entry.name, error);
        return;
    }
    ++result.written;
}

} // namespace arc
