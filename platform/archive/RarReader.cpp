/*
 * Extracts classic RAR archives through libarchive, which reads front to back only, so every
 * operation opens a fresh Pass. open reads one header to learn whether the format is accepted and
 * keeps only the path. entries lists each header that can be read. extractAll first walks
 * entries() to make every needed folder through one ExtractionFolder, then makes a second pass
 * that writes each regular, unencrypted file through a StagedFile and commits it once complete.
 * Outcomes gather in an ArchiveResult: unsafe names, links and encrypted entries are skipped, bad
 * entries go to failed, and a fatal archive error, a refused path or a failed write stops the
 * work.
 */
#include "archive/RarReader.h"

#include "archive/EntryPath.h"
#include "archive/ExtractionFolder.h"
#include "archive/StagedFile.h"
#include "foundation/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <clocale>
#include <locale.h>

namespace arc {
namespace {
using fnd::FileOps;
// Block size, 1 MiB, that libarchive reads from the file at a time.
constexpr size_t kReadBlock = 1 << 20;

// Entry names are converted to the character type of the calling thread: while a pass reads,
// that is UTF-8, whatever the process's locale (a name that cannot be converted comes back
// empty).
class Utf8Names {
  public:
    // The new locale affects only the calling thread. If newlocale fails, m_utf8 stays null and
    // nothing is switched, so names are converted in the thread's existing locale.
    Utf8Names() : m_utf8(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr))) {
        if (m_utf8)
            m_previous = uselocale(m_utf8);
    }
    ~Utf8Names() {
        if (!m_utf8)
            return;
        // The earlier locale is restored before the UTF-8 one is freed, since a locale still in
        // use by the thread must not be freed.
        uselocale(m_previous);
        freelocale(m_utf8);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

  private:
    locale_t m_utf8;
    locale_t m_previous = nullptr;
};

// One front-to-back pass over the archive; the reader streams and cannot go back.
class Pass {
  public:
    explicit Pass(const QString& path) : m_archive(archive_read_new()) {
        // Only the classic RAR reader: newer RAR versions and other formats must not open.
        archive_read_support_format_rar(m_archive);
        // On failure m_opened stays false; the destructor still frees the handle.
        m_opened = archive_read_open_filename(m_archive, QFile::encodeName(path).constData(), kReadBlock) ==
                   ARCHIVE_OK;
    }
    ~Pass() { archive_read_free(m_archive); }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    bool opened() const { return m_opened; }
    archive* get() const { return m_archive; }
    QString error() const {
        const char* text = archive_error_string(m_archive);
        return text ? QString::fromUtf8(text) : QString();
    }

    enum class Next { Entry, Unreadable, End, Fatal };
    // RETRY is read again; WARN still yields an entry; FAILED marks only this header as bad, so
    // reading may go on; any other code, FATAL included, ends the pass as Fatal.
    Next next(archive_entry** entry) {
        for (;;) {
            const int rc = archive_read_next_header(m_archive, entry);
            if (rc == ARCHIVE_OK || rc == ARCHIVE_WARN)
                return Next::Entry;
            if (rc == ARCHIVE_EOF)
                return Next::End;
            if (rc == ARCHIVE_FAILED)
                return Next::Unreadable;
            if (rc != ARCHIVE_RETRY)
                return Next::Fatal;
        }
    }

  private:
    Utf8Names m_names; // before the archive, so it outlives every conversion
    archive* m_archive;
    bool m_opened = false;
};

// The UTF-8 name is preferred; otherwise the local name is decoded, and when both are null the
// name is empty, which callers treat as unreadable.
RarReader::Entry describe(archive_entry* e) {
    RarReader::Entry entry;
    const char* utf8 = archive_entry_pathname_utf8(e);
    const char* local = archive_entry_pathname(e);
    entry.name = utf8 ? QString::fromUtf8(utf8) : QFile::decodeName(local ? local : "");
    entry.size = archive_entry_size(e);
    const mode_t type = archive_entry_filetype(e);
    entry.folder = type == AE_IFDIR;
    // Anything that is neither a folder nor a regular file (symlink, device, pipe), and every hard
    // link, counts as a link and is never written.
    entry.link = (type != AE_IFDIR && type != AE_IFREG) || archive_entry_hardlink(e) != nullptr;
    // Compared with > 0 because the call returns -1 when encryption is not known, and such an
    // entry is then treated as unencrypted.
    entry.encrypted = archive_entry_is_data_encrypted(e) > 0;
    return entry;
}

QString damaged(const QString& archiveName, const QString& detail) {
    return detail.isEmpty() ? archiveText("\"%1\" is damaged.").arg(archiveName)
                            : archiveText("\"%1\" is damaged: %2").arg(archiveName, detail);
}
} // namespace

bool RarReader::open(const QString& archivePath) {
    // Cleared first so a failed open leaves no earlier archive open.
    m_path.clear();
    m_error.clear();
    Pass pass(archivePath);
    archive_entry* entry = nullptr;
    // The format is known only once the first header has been read.
    if (!pass.opened() || pass.next(&entry) == Pass::Next::Fatal) {
        m_error = archiveText("\"%1\" is not a RAR archive that can be read.")
                      .arg(FileOps::lastPathComponent(archivePath));
        return false;
    }
    // Only the path is kept; this Pass closes on return, and later calls reopen the file.
    m_path = archivePath;
    return true;
}

QList<RarReader::Entry> RarReader::entries() {
    QList<Entry> list;
    // With no archive open the list is empty.
    if (m_path.isEmpty())
        return list;
    Pass pass(m_path);
    archive_entry* e = nullptr;
    // Unreadable headers are passed over and the listing goes on; End or Fatal ends it, with no
    // error reported.
    for (Pass::Next n = pass.next(&e); n == Pass::Next::Entry || n == Pass::Next::Unreadable;
         n = pass.next(&e)) {
        if (n != Pass::Next::Entry)
            continue;
        Entry entry = describe(e);
        // A name that could not be converted keeps libarchive's error text, shown later by
        // extractAll.
        if (entry.name.isEmpty())
            entry.problem = pass.error();
        list << entry;
    }
    return list;
}

// Makes a full pass of its own through entries().
QStringList RarReader::entryNames() {
    QStringList names;
    for (const Entry& e : entries())
        names << e.name;
    return names;
}

ArchiveResult RarReader::extractAll(const QString& destination, const ArchiveProgress& progress) {
    ArchiveResult result;
    const QString archiveName = FileOps::lastPathComponent(m_path);
    // The error from a failed open is reported if there was one.
    if (m_path.isEmpty()) {
        result.fail(m_error.isEmpty() ? archiveText("No archive is open.") : m_error);
        return result;
    }
    if (!QDir().mkpath(destination)) {
        result.fail(archiveText("The folder \"%1\" could not be created.")
                        .arg(FileOps::lastPathComponent(destination)));
        return result;
    }

    // First the folders every safe name needs, as listed.
    ExtractionFolder folders(destination);
    // entries() is its own pass; a second pass for the data follows below.
    const QList<Entry> list = entries();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Entry& entry = list.at(i);
        // Never a silent skip: the entry is named by its place in the archive, with the reason.
        if (entry.name.isEmpty()) {
            // Numbered from 1 in archive order, so the third entry reads "entry 3".
            const QString place = archiveText("entry %1").arg(i + 1);
            result.failEntry(place,
                             archiveText("The name of %1 in \"%2\" cannot be read: %3")
                                 .arg(place, archiveName,
                                      entry.problem.isEmpty() ? archiveText("it is empty") : entry.problem));
            continue;
        }
        const auto relative = EntryPath::normalised(entry.name);
        // Links and unsafe names are added to skipped only here; the second pass passes over them
        // without recording them again, so each appears once.
        if (!relative || entry.link) {
            result.skipped << entry.name;
            continue;
        }
        // A file needs only its parent: "a/b/c.txt" gives "a/b", and a top-level file gives "",
        // which is the root.
        const QString folder = entry.folder ? *relative : FileOps::deletingLastPathComponent(*relative);
        QString error;
        // A refused folder stops the whole extraction before any file is written.
        if (!folders.makeFolder(folder, &error)) {
            result.fail(error);
            return result;
        }
    }

    // Then each file, in archive order, in chunks.
    const qint64 total = QFileInfo(m_path).size();
    Pass pass(m_path);
    archive_entry* e = nullptr;
    for (;;) {
        const Pass::Next n = pass.next(&e);
        if (n == Pass::Next::End)
            break;
        if (n == Pass::Next::Fatal) {
            result.fail(damaged(archiveName, pass.error()));
            break;
        }
        if (n == Pass::Next::Unreadable) { // this entry's header is bad; the next may be fine
            // The header error is recorded, but the pass goes on to the next header.
            result.fail(damaged(archiveName, pass.error()));
            continue;
        }
        const Entry entry = describe(e);
        const auto relative = EntryPath::normalised(entry.name);
        // Folders already exist from the first pass; unsafe names and links were recorded there.
        if (!relative || entry.link || entry.folder)
            continue;
        // Encrypted entries have their folders made in the first pass but are never written.
        if (entry.encrypted) {
            result.skipped << entry.name;
            continue;
        }
        QString error;
        // The parent folders made in the first pass are already in the ExtractionFolder cache, so
        // only the file name is checked here.
        const auto target = folders.fileTarget(*relative, &error);
        if (!target) {
            result.fail(error);
            result.failed << entry.name;
            // A refused path stops the remaining entries as well.
            break;
        }
        StagedFile file(*target);
        if (!file.open(&error, StagedFile::Place::DirectWhenFree)) {
            result.failEntry(entry.name, error);
            break;
        }
        // Blocks come straight from the reader's buffer; a stored entry arrives in order.
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int rc = ARCHIVE_OK;
        while ((rc = archive_read_data_block(pass.get(), &block, &size, &offset)) == ARCHIVE_OK) {
            // Each block must start where the written data ends: after 4096 bytes the next offset
            // must be 4096, so a gap or an out-of-order block is treated as damage.
            if (offset != file.size()) {
                rc = ARCHIVE_FAILED;
                break;
            }
            // A failed write fills error and leaves the loop; it is reported just below.
            if (!file.write(static_cast<const char*>(block), qint64(size), &error))
                break;
            // On cancel the current file is left uncommitted and the result returns at once.
            if (progress && !progress(archive_filter_bytes(pass.get(), -1), total)) {
                result.cancelled = true;
                result.fail(archiveText("Extracting was cancelled."));
                return result;
            }
        }
        if (!error.isEmpty()) {
            result.failEntry(entry.name, error);
            break;
        }
        // Any end but EOF marks the entry damaged; only ARCHIVE_FATAL stops, otherwise the next
        // entry is tried and this file stays uncommitted.
        if (rc != ARCHIVE_EOF) {
            result.failEntry(entry.name, damaged(archiveName, pass.error()));
            if (rc == ARCHIVE_FATAL)
                break;
            continue;
        }
        // An empty entry is neither committed nor counted in written.
        if (file.size() == 0)
            continue; // an empty entry writes nothing
        // The entry's modification time is applied before commit, so the final file carries it.
        file.setModificationTime(archive_entry_mtime(e));
        if (!file.commit(StagedFile::Existing::Replace, &error)) {
            result.failEntry(entry.name, error);
            break;
        }
        // written counts committed files only.
        ++result.written;
    }
    return result;
}

ArchiveResult RarReader::extractBeside(const QString& archivePath, QString* createdFolder,
                                       const ArchiveProgress& progress) {
    // The folder is made before the archive is opened, so createdFolder is set even when the open
    // then fails.
    const QString destination = EntryPath::uniqueDestination(archivePath);
    ArchiveResult result;
    if (!QDir().mkpath(destination)) {
        result.fail(archiveText("The folder \"%1\" could not be created.")
                        .arg(FileOps::lastPathComponent(destination)));
        return result;
    }
    if (createdFolder)
        *createdFolder = destination;
    // A separate reader is opened on the path; extractAll needs an open reader.
    RarReader reader;
    if (!reader.open(archivePath)) {
        result.fail(reader.errorString());
        return result;
    }
    return reader.extractAll(destination, progress);
}

} // namespace arc
