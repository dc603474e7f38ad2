#include "foundation/FileSearch.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fnd {

namespace {

// Lower-cases a name into `out`: byte by byte for ASCII, through QString otherwise.
void appendLowered(QByteArray& out, const QByteArray& name) {
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        out.append(QString::fromUtf8(name).toLower().toUtf8());
        return;
    }
    for (const char c : name)
        out.append(c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c);
}

// The extension as the path helpers see it: after the last dot, not a leading or trailing one.
QByteArray extensionOf(const QByteArray& name) {
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

class Walker {
  public:
    Walker(const FileSearch::Query& query, const std::atomic_bool* cancelled) : m_cancelled(cancelled) {
        m_needle = query.text.toLower().toUtf8();
        for (const QString& folder : query.skippedFolders)
            m_skipped.push_back(QFile::encodeName(folder));
        for (const QString& ext : query.excludedExtensions)
            m_excluded.push_back(ext.toUtf8());
    }

    QStringList run(const QString& root) {
        if (m_needle.isEmpty())
            return {};
        QByteArray path = QFile::encodeName(root);
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        QByteArray relative;
        walk(path, relative, false, true);
        if (isCancelled())
            return {};
        return m_found;
    }

  private:
    struct Entry {
        QByteArray name;
        bool folder;
    };

    bool isCancelled() const { return m_cancelled && m_cancelled->load(std::memory_order_relaxed); }

    // Whether the lower-cased relative path holds the text at or after `from`.
    bool matchesFrom(const QByteArray& relative, qsizetype from) const {
        from = std::max<qsizetype>(0, from);
        if (relative.size() - from < m_needle.size())
            return false;
        return memmem(relative.constData() + from, size_t(relative.size() - from), m_needle.constData(),
                      size_t(m_needle.size())) != nullptr;
    }

    // Reads one folder whole, then visits its entries by name; the folder is closed before
    // going down, so depth never costs open descriptors.
    std::vector<Entry> read(const QByteArray& path, bool isRoot) const {
        std::vector<Entry> entries;
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW);
        const int fd = open(path.constData(), flags);
        if (fd < 0)
            return entries;
        DIR* dir = fdopendir(fd);
        if (!dir) {
            close(fd);
            return entries;
        }
        while (const dirent* e = readdir(dir)) {
            const char* name = e->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            unsigned char type = e->d_type;
            struct stat st;
            if (type == DT_UNKNOWN) {
                if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(st.st_mode)   ? DT_DIR
                       : S_ISREG(st.st_mode) ? DT_REG
                       : S_ISLNK(st.st_mode) ? DT_LNK
                                             : 0;
            }
            if (type == DT_LNK) {
                // A link counts as the file it names; a linked folder is never entered.
                if (fstatat(fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                    continue;
                type = DT_REG;
            }
            if (type == DT_DIR || type == DT_REG)
                entries.push_back({QByteArray(name), type == DT_DIR});
        }
        closedir(dir);
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        return entries;
    }

    void walk(QByteArray& path, QByteArray& relative, bool folderMatches, bool isRoot) {
        if (isCancelled())
            return;
        const std::vector<Entry> entries = read(path, isRoot);
        const qsizetype pathLength = path.size();
        const qsizetype relativeLength = relative.size();
        // A match must end inside the entry's own name unless the folder's path already holds it.
        const qsizetype from = relativeLength - m_needle.size() + 1;
        for (const Entry& entry : entries) {
            path.append('/').append(entry.name);
            appendLowered(relative, entry.name);
            if (entry.folder) {
                if (std::find(m_skipped.begin(), m_skipped.end(), path) == m_skipped.end()) {
                    relative.append('/');
                    walk(path, relative, folderMatches || matchesFrom(relative, from), false);
                }
            } else if (folderMatches || matchesFrom(relative, from)) {
                const QByteArray ext = extensionOf(entry.name);
                if (ext.isEmpty() || std::find(m_excluded.begin(), m_excluded.end(), ext) == m_excluded.end())
                    m_found << QFile::decodeName(path);
            }
            path.truncate(pathLength);
            relative.truncate(relativeLength);
        }
    }

    const std::atomic_bool* m_cancelled;
    QByteArray m_needle;
    std::vector<QByteArray> m_skipped;
    std::vector<QByteArray> m_excluded;
    QStringList m_found;
};

} // namespace

FileSearch::FileSearch(QObject* parent) : QObject(parent) {
    // One search at a time; a second thread lets a new one start while a cancelled one winds down.
    m_pool.setMaxThreadCount(2);
}

FileSearch::~FileSearch() {
    cancel();
    m_pool.waitForDone();
}

QStringList FileSearch::find(const Query& query, const std::atomic_bool* cancelled) {
    return Walker(query, cancelled).run(query.root);
}

void FileSearch::start(const Query& query) {
    cancel();
    const quint64 generation = ++m_generation;
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_cancelled = cancelled;
    m_running = true;
    // The destructor waits for the pool, so `this` outlives every task.
    m_pool.start([this, query, generation, cancelled] {
        QStringList found = find(query, cancelled.get());
        if (cancelled->load())
            return;
        QMetaObject::invokeMethod(
            this, [this, generation, found = std::move(found)] { deliver(generation, found); },
            Qt::QueuedConnection);
    });
}

void FileSearch::cancel() {
    if (m_cancelled)
        m_cancelled->store(true);
    m_cancelled.reset();
    ++m_generation;
    m_running = false;
}

void FileSearch::waitForPending() {
    m_pool.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void FileSearch::deliver(quint64 generation, const QStringList& paths) {
    if (generation != m_generation)
        return;
    m_running = false;
    m_cancelled.reset();
    if (onFinished)
        onFinished(paths);
}

} // namespace fnd
