/*
 * Turns one directory scan into FileEntry rows and orders them. read visits each entry once and
 * splits it into folders, which carry a child count, and files, which carry a size text, a byte
 * count and an extension. sort maps an order to a key and pulls the pinned folders out. It then
 * sorts each list by index and puts the pinned folders back at the front in their fixed order.
 * sizeText is the size formatting that read applies to every file.
 */
#include "shared/FolderListing.h"

#include "foundation/DirectoryScan.h"
#include "foundation/FileOps.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

using fnd::FileOps;

namespace {
// Rounds half away from zero, as the size texts always have. `units` is exact (bytes over
// a power of two, times ten at most), so adding a half and flooring is exact too.
qint64 roundedHalfUp(double units) {
    return qint64(std::floor(units + 0.5));
}
} // namespace

// Worked values: 0.5 MB gives 512 KB, and 1.25 MB gives tenths round(12.5) = 13, so "Size:1.3 MB".
// 1.04 MB gives 10 tenths, so "Size:1.0 MB". 0.9999 MB stays below 1 and reads "Size:1024 KB".
QString FolderListing::sizeText(double megabytes) {
    // 48 characters hold "Size:", a full 64-bit number and the unit.
    char text[48];
    if (megabytes >= 1.0) {
        const qint64 tenths = roundedHalfUp(megabytes * 10.0);
        const int n = std::snprintf(text, sizeof text, "Size:%lld.%lld MB",
                                    static_cast<long long>(tenths / 10), static_cast<long long>(tenths % 10));
        // n is the length snprintf reports, used as the string length.
        return QString::fromLatin1(text, n);
    }
    const int n = std::snprintf(text, sizeof text, "Size:%lld KB",
                                static_cast<long long>(roundedHalfUp(megabytes * 1024.0)));
    return QString::fromLatin1(text, n);
}

FolderListing FolderListing::read(const QString& folder) {
    FolderListing result;
    fnd::DirectoryScan::forEach(folder, [&result](const fnd::DirectoryScan::Entry& scanned) {
        FileEntry entry;
        // The raw name bytes are decoded with the file-system encoding Qt uses for file names.
        entry.filename = QFile::decodeName(scanned.name);
        // Kept in UTC: converting every entry to local time is the costliest part of a
        // large listing; the rows convert the few they show.
        entry.moddate = QDateTime::fromMSecsSinceEpoch(scanned.modifiedMs, Qt::UTC);
        if (scanned.isFolder) {
            // A negative child count is shown as "0".
            entry.count = QString::number(std::max(scanned.childCount, 0));
            result.folders.append(std::move(entry));
        } else {
            // For example, 1572864 bytes is 1.5 MB, which gives "Size:1.5 MB". The exact byte
            // count is kept apart for the size sort.
            entry.filesize = sizeText(double(scanned.size) / 1048576.0);
            entry.bytes = scanned.size;
            entry.extension = FileOps::pathExtension(entry.filename);
            result.files.append(std::move(entry));
        }
    });
    return result;
}

QList<FileEntry> FolderListing::takePinned(const QString& folder, QList<FileEntry>& folders) {
    const auto has = [&](const char* name) {
        return FileOps::exists(folder + QLatin1Char('/') + QLatin1String(name));
    };
    // Pinning happens only when Backup exists, or when both .Private and Recents exist. A folder
    // holding only .Private pins nothing, so .Private sorts with the others.
    const bool backup = has("Backup");
    if (!backup && !(has(".Private") && has("Recents")))
        return {};
    QList<FileEntry> pinned;
    // The fixed order is Backup, .Private, Recents. Names that are absent are skipped, and the
    // rest keep this relative order.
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
    // A missing value compares as an empty string. Folders have no extension, so under the
    // extension sort they all tie and keep their read order.
    return QString::compare(a.value_or(QString()), b.value_or(QString()), Qt::CaseSensitive);
}

using Less = bool (*)(const FileEntry&, const FileEntry&);

Less lessFor(const QString& key) {
    if (key == QLatin1String("filename"))
        return [](const FileEntry& a, const FileEntry& b) {
            // The comparison uses UTF-16 values, so "Zeta" sorts before "alpha".
            return QString::compare(a.filename, b.filename, Qt::CaseSensitive) < 0;
        };
    if (key == QLatin1String("moddate"))
        return [](const FileEntry& a, const FileEntry& b) { return a.moddate < b.moddate; };
    if (key == QLatin1String("filesize"))
        return [](const FileEntry& a, const FileEntry& b) {
            return a.bytes < b.bytes; // smallest first; folders keep their order
        };
    // Any key other than the three above sorts by extension.
    return [](const FileEntry& a, const FileEntry& b) { return compareText(a.extension, b.extension) < 0; };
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
    // Sorting positions moves two integers where sorting the rows would move whole records.
    const Less less = lessFor(key);
    std::vector<qsizetype> order(size_t(list.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    const QList<FileEntry>& rows = list;
    // stable_sort keeps the read order for ties. The descending case swaps the arguments instead
    // of negating the result, so equal rows keep their read order there too.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return ascending ? less(rows[a], rows[b]) : less(rows[b], rows[a]);
    });
    QList<FileEntry> sorted;
    sorted.reserve(list.size());
    for (const qsizetype at : order)
        sorted.append(std::move(list[at]));
    list = std::move(sorted);
}

void FolderListing::sort(int order, const QString& folder) {
    const auto key = sortKey(order);
    if (!key)
        return;
    // The pinned folders are taken out before sorting, so no order can move them.
    const QList<FileEntry> pinned = takePinned(folder, folders);
    sortEntries(folders, key->key, key->ascending);
    sortEntries(files, key->key, key->ascending);
    // Inserting at i places the pinned folders at 0, 1 and 2 in their fixed order, ahead of every
    // sorted folder.
    for (qsizetype i = 0; i < pinned.size(); ++i)
        folders.insert(i, pinned[i]);
}
