/*
 * Checks FolderListing against real files made in the test's documents folder. read is expected to
 * split entries into folders carrying an item count and files carrying a size text and extension,
 * keep dot entries, drop dangling links, and give nothing for a missing path. sizeText turns
 * megabytes into a KB or MB text that rounds halves up. sort takes a numeric order (1 by name, 2
 * newest first, 3 by size, 4 by extension) and pins Backup, .Private and Recents ahead of the
 * other folders. An unknown order leaves the listing as read.
 */
#include "shared/FolderListing.h"
#include "foundation/FileOps.h"
#include "support/PagewickTest.h"

#include <QFile>
#include <unistd.h>

class FolderListingTest : public PagewickTest {
  protected:
    // Keeps list order so tests can compare orders directly.
    static QStringList names(const QList<FileEntry>& list) {
        QStringList out;
        for (const auto& e : list)
            out << e.filename;
        return out;
    }
    // Noon on day d of a fixed month, used as modification times for the newest-first order.
    QDateTime day(int d) const { return QDateTime(QDate(2025, 5, d), QTime(12, 0)); }
};

TEST_F(FolderListingTest, ReadsFoldersWithCountsAndFilesWithSizeTexts) {
    const QString docs = documents();
    makeFile(docs + "/Work/a.txt", 1);
    makeFile(docs + "/Work/.hidden", 1);
    makeFolder(docs + "/Empty");
    // 1048575 bytes is one byte under 1 MB and stays in KB. 1048576 bytes is the first size shown
    // in MB. 100 bytes rounds down to 0 KB.
    makeFile(docs + "/small.PDF", 1048575);
    makeFile(docs + "/big.zip", 1048576);
    makeFile(docs + "/tiny", 100);
    makeFile(docs + "/.dotfile", 0);
    // A POSIX symlink to a target that does not exist. read must leave it out.
    ASSERT_EQ(symlink("/nonexistent/target", QFile::encodeName(docs + "/broken").constData()), 0);

    const auto l = FolderListing::read(docs);
    QMap<QString, FileEntry> byName;
    for (const auto& e : l.folders + l.files)
        byName[e.filename] = e;
    EXPECT_EQ(names(l.folders).size(), 2);
    // Work holds a.txt and .hidden, so its count of 2 includes the hidden file.
    EXPECT_EQ(byName["Work"].count.value_or(""), "2");
    EXPECT_EQ(byName["Empty"].count.value_or(""), "0");
    EXPECT_FALSE(byName["Work"].filesize.has_value());
    EXPECT_EQ(byName["small.PDF"].filesize.value_or(""), "Size:1024 KB");
    EXPECT_EQ(byName["small.PDF"].extension.value_or("?"), "PDF");
    EXPECT_EQ(byName["big.zip"].filesize.value_or(""), "Size:1.0 MB");
    EXPECT_EQ(byName["tiny"].extension.value_or("?"), "");
    EXPECT_EQ(byName["tiny"].filesize.value_or(""), "Size:0 KB");
    EXPECT_TRUE(byName.contains(".dotfile"));
    EXPECT_FALSE(byName.contains("broken")) << "a dangling link has nothing to show";
    EXPECT_TRUE(FolderListing::read(docs + "/missing").folders.isEmpty());
}

TEST_F(FolderListingTest, SizeTextsRoundHalvesUp) {
    struct Row {
        qint64 bytes;
        const char* text;
    };
    const Row rows[] = {
        {511, "Size:0 KB"},
        {512, "Size:1 KB"}, // a half rounds up, never to the even side
        {2560, "Size:3 KB"},
        {1048575, "Size:1024 KB"},
        {1048576 * 5 / 4, "Size:1.3 MB"},
        {1048576 * 7 / 4, "Size:1.8 MB"},
        {qint64(1048576) * 10240 + 1, "Size:10240.0 MB"},
    };
    // sizeText takes megabytes. For example, 512 bytes is 0.5 KB, which rounds up to 1, and
    // 1048576*5/4 bytes is 1.25 MB, shown as 1.3.
    for (const Row& r : rows)
        EXPECT_EQ(FolderListing::sizeText(double(r.bytes) / 1048576.0), r.text) << r.bytes << " bytes";
}

TEST_F(FolderListingTest, AFolderLargerThanOneDirectoryReadIsListedAndCountedWhole) {
    const QString many = documents() + "/Many";
    const QString longName = QString(60, 'n');
    // 2000 files with 60-character names are meant to exceed one directory read, so both the count
    // and the file list must cover every batch.
    for (int i = 0; i < 2000; ++i)
        makeFile(QStringLiteral("%1/%2 %3.txt").arg(many, longName).arg(i));
    const auto parent = FolderListing::read(documents());
    ASSERT_EQ(parent.folders.size(), 1);
    EXPECT_EQ(parent.folders.first().count.value_or(""), "2000");
    EXPECT_EQ(FolderListing::read(many).files.size(), 2000);
}

TEST_F(FolderListingTest, SortOrdersAndPinnedRootFolders) {
    const QString docs = documents();
    makeFolder(docs + "/Recents");
    makeFolder(docs + "/.Private");
    makeFolder(docs + "/Backup");
    makeFolder(docs + "/alpha");
    makeFolder(docs + "/Zeta");
    makeFile(docs + "/b.pdf", 9 * 1024, day(3));
    // 10.5 MB, so it sorts after the 2 KB and 9 KB files by size.
    makeFile(docs + "/a.zip", qint64(10.5 * 1048576), day(1));
    makeFile(docs + "/C.txt", 2048, day(2));

    struct Row {
        int order;
        QStringList files;
    };
    const Row rows[] = {
        {1, {"C.txt", "a.zip", "b.pdf"}}, // plain text: capitals first
        {2, {"b.pdf", "C.txt", "a.zip"}}, // newest first
        {3, {"C.txt", "b.pdf", "a.zip"}}, // 2 KB < 9 KB < 10.5 MB, by bytes
        {4, {"b.pdf", "C.txt", "a.zip"}}, // "pdf" < "txt" < "zip"
    };
    for (const Row& r : rows) {
        auto l = FolderListing::read(docs);
        l.sort(r.order, docs);
        EXPECT_EQ(names(l.files), r.files) << "order " << r.order;
        // Whatever the file order, the first three folders are the pinned ones, in this fixed
        // order.
        EXPECT_EQ(names(l.folders).mid(0, 3), QStringList({"Backup", ".Private", "Recents"}))
            << "order " << r.order;
    }
    auto byName = FolderListing::read(docs);
    byName.sort(1, docs);
    // The unpinned folders follow in plain comparison, where capital Z comes before lowercase a.
    EXPECT_EQ(names(byName.folders).mid(3), QStringList({"Zeta", "alpha"}));

    auto unsorted = FolderListing::read(docs);
    const QStringList raw = names(unsorted.folders);
    // Order 7 matches no known order.
    unsorted.sort(7, docs);
    EXPECT_EQ(names(unsorted.folders), raw) << "an unknown order neither sorts nor pins";
}

TEST_F(FolderListingTest, PinningNeedsBackupOrBothPrivateAndRecents) {
    const QString sub = documents() + "/Sub";
    makeFolder(sub + "/Backup");
    makeFolder(sub + "/Recents");
    makeFolder(sub + "/Alpha");
    auto l = FolderListing::read(sub);
    l.sort(1, sub);
    // In a subfolder, Backup alone is enough to pin, and Recents is then pinned after it, ahead of
    // Alpha.
    EXPECT_EQ(names(l.folders), QStringList({"Backup", "Recents", "Alpha"}));

    const QString other = documents() + "/Other";
    makeFolder(other + "/Recents");
    makeFolder(other + "/Alpha");
    auto m = FolderListing::read(other);
    m.sort(1, other);
    EXPECT_EQ(names(m.folders), QStringList({"Alpha", "Recents"})) << "Recents alone is not pinned";
}
