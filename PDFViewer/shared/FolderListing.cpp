#include "shared/FolderListing.h"

#include "foundation/FileOps.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

using fnd::FileOps;

QString FolderListing::sizeText(double megabytes) {
    if (megabytes >= 1.0)
        return QString::asprintf("Size:%0.1f MB", megabytes);
    return QString::asprintf("Size:%0.0f KB", megabytes * 1024.0);
}

FolderListing FolderListing::read(const QString& folder) {
    FolderListing result;
    const QByteArray base = QFile::encodeName(folder);
    DIR* dir = opendir(base.constData());
    if (!dir)
        return result;
    const int dirFd = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        struct stat own;
        if (fstatat(dirFd, e->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // The kind follows a link, as the file manager's own test does.
        struct stat target = own;
        if (S_ISLNK(own.st_mode) && fstatat(dirFd, e->d_name, &target, 0) != 0)
            continue;
        FileEntry entry;
        entry.filename = QFile::decodeName(e->d_name);
        // Kept in UTC: converting every entry to local time is the costliest part of a
        // large listing; the rows convert the few they show.
        entry.moddate = QDateTime::fromMSecsSinceEpoch(
            qint64(own.st_mtim.tv_sec) * 1000 + own.st_mtim.tv_nsec / 1000000, Qt::UTC);
        if (S_ISDIR(target.st_mode)) {
            const int n = FileOps::entryCount(folder + QLatin1Char('/') + entry.filename);
            entry.count = QString::number(std::max(n, 0));
            result.folders.append(std::move(entry));
        } else {
            entry.filesize = sizeText(double(own.st_size) / 1048576.0);
            entry.bytes = qint64(own.st_size);
            entry.extension = FileOps::pathExtension(entry.filename);
            result.files.append(std::move(entry));
        }
    }
    closedir(dir);
    return result;
}

QList<FileEntry> FolderListing::takePinned(const QString& folder, QList<FileEntry>& folders) {
    const auto has = [&](const char* name) {
        return FileOps::exists(folder + QLatin1Char('/') + QLatin1String(name));
    };
    const bool backup = has("Backup");
    if (!backup && !(has(".Private") && has("Recents")))
        return {};
    QList<FileEntry> pinned;
    for (const char* name : {"Backup", ".Private", "Recents"}) {
        const auto it = std::find_if(folders.begin(), folders.end(),
                                     [&](const FileEntry& e) { return e.filename == QLatin1String(name); });
        if (it == folders.end())
            continue;
        pinned.append(*it);
        folders.erase(it);
    }
    return pinned;
}

namespace {
// Plain, case-sensitive text comparison: no locale, no numeric ordering.
int compareText(const std::optional<QString>& a, const std::optional<QString>& b) {
    return QString::compare(a.value_or(QString()), b.value_or(QString()), Qt::CaseSensitive);
}

bool lessByKey(const FileEntry& a, const FileEntry& b, const QString& key) {
    if (key == QLatin1String("filename"))
        return QString::compare(a.filename, b.filename, Qt::CaseSensitive) < 0;
    if (key == QLatin1String("moddate"))
        return a.moddate < b.moddate;
    if (key == QLatin1String("filesize"))
        return a.bytes < b.bytes; // smallest first; folders keep their order
    return compareText(a.extension, b.extension) < 0;
}
} // namespace

std::optional<FolderListing::SortKey> FolderListing::sortKey(int order) {
    switch (order) {
    case ByName:
        return SortKey{QStringLiteral("filename"), true};
    case ByDateNewestFirst:
        return SortKey{QStringLiteral("moddate"), false};
    case BySize:
        return SortKey{QStringLiteral("filesize"), true};
    case ByExtension:
        return SortKey{QStringLiteral("extension"), true};
    default:
        return std::nullopt;
    }
}

void FolderListing::sortEntries(QList<FileEntry>& list, const QString& key, bool ascending) {
    std::stable_sort(list.begin(), list.end(), [&](const FileEntry& a, const FileEntry& b) {
        return ascending ? lessByKey(a, b, key) : lessByKey(b, a, key);
    });
}

void FolderListing::sort(int order, const QString& folder) {
    const auto key = sortKey(order);
    if (!key)
        return;
    const QList<FileEntry> pinned = takePinned(folder, folders);
    sortEntries(folders, key->key, key->ascending);
    sortEntries(files, key->key, key->ascending);
    for (qsizetype i = 0; i < pinned.size(); ++i)
        folders.insert(i, pinned[i]);
}
