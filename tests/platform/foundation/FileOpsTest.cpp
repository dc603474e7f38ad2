/*
 * Tests the fnd::FileOps path-text helpers and file operations, along with fnd::Paths::isSame, on
 * real files under the test's home and documents folders. The text helpers are checked against
 * table rows. The confinement checks use symlinks and ".." to show that paths are compared by
 * whole components after resolving. The move, copy, walk and write tests check that nothing
 * existing is replaced and that no staging entries are left behind.
 */
#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include "support/FileSizeLimit.h"
#include "support/PagewickTest.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

using fnd::FileOps;

class FileOpsTest : public PagewickTest {};

TEST_F(FileOpsTest, PathTextHelpers) {
    struct Row {
        QString path, last, ext, noExt, parent;
    };
    const Row rows[] = {
        {"/a/b/Report.pdf", "Report.pdf", "pdf", "/a/b/Report", "/a/b"},
        {"/a/b/archive.tar.gz", "archive.tar.gz", "gz", "/a/b/archive.tar", "/a/b"},
        {"/a/b/.zip", ".zip", "", "/a/b/.zip", "/a/b"},
        {"/a/.Private", ".Private", "", "/a/.Private", "/a"},
        {"/a/name.", "name.", "", "/a/name.", "/a"},
        {"/a//b//c.txt//", "c.txt", "txt", "/a/b/c", "/a/b"},
        {"Folder/", "Folder", "", "Folder", ""},
        {"noext", "noext", "", "noext", ""},
        {"/", "/", "", "/", "/"},
        {"/top", "top", "", "/top", "/"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path.toStdString());
        EXPECT_EQ(FileOps::lastPathComponent(r.path), r.last);
        EXPECT_EQ(FileOps::pathExtension(r.path), r.ext);
        EXPECT_EQ(FileOps::deletingPathExtension(r.path), r.noExt);
        EXPECT_EQ(FileOps::deletingLastPathComponent(r.path), r.parent);
    }
    // A leading slash on the appended part and doubled slashes inside it are collapsed into single
    // separators.
    EXPECT_EQ(FileOps::appendingPathComponent("/a/", "/b//c"), "/a/b/c");
    EXPECT_EQ(FileOps::appendingPathComponent("", "x"), "x");
    EXPECT_EQ(FileOps::appendingPathExtension("/a/Notes", "txt"), "/a/Notes.txt");
}

TEST_F(FileOpsTest, ConfinementIsComponentWiseAndCanonical) {
    const QString docs = documents();
    makeFolder(docs + "/Backup");
    makeFolder(docs + "/Backup 2");
    makeFolder(home() + "/outside");
    // docs/escape is a link to a folder outside docs, used below to check that links are resolved
    // before comparing.
    ASSERT_EQ(symlink(QFile::encodeName(home() + "/outside").constData(),
                      QFile::encodeName(docs + "/escape").constData()),
              0);
    struct Row {
        QString base, path;
        bool inside;
    };
    const Row rows[] = {
        {docs + "/Backup", docs + "/Backup/file.pdf", true},
        {docs + "/Backup", docs + "/Backup", true},
        {docs + "/Backup", docs + "/Backup 2/file.pdf", false},
        {docs + "/Backup", docs + "/Backup2", false},
        {docs, docs + "/a/../../outside", false},
        {docs, docs + "/a/../b", true},
        {docs, docs + "/escape/secret.txt", false},
        {docs, docs + "/new/not/yet/made.txt", true},
        {docs, "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path.toStdString());
        EXPECT_EQ(FileOps::isInside(r.base, r.path), r.inside);
    }
    // The base itself, even with a trailing slash, is not strictly inside itself.
    EXPECT_FALSE(FileOps::isStrictlyInside(docs, docs + "/"));
    EXPECT_TRUE(fnd::Paths::isSame(docs + "/Backup/", fnd::Paths::backup()));
    EXPECT_FALSE(fnd::Paths::isSame(docs + "/Backup 2", fnd::Paths::backup()));
    // A link to the folder is the folder.
    ASSERT_EQ(symlink(QFile::encodeName(docs + "/Backup").constData(),
                      QFile::encodeName(docs + "/to backup").constData()),
              0);
    EXPECT_TRUE(fnd::Paths::isSame(docs + "/to backup", fnd::Paths::backup()));
    EXPECT_TRUE(fnd::Paths::isSame(docs + "/Backup 2/../Backup", fnd::Paths::backup()));
    // Only Backup exists, so the two paths cannot resolve to the same place; the next line expects
    // two paths that both do not exist to be compared by their text.
    EXPECT_FALSE(fnd::Paths::isSame(docs + "/Backup", fnd::Paths::recents())) << "only one of them exists";
    EXPECT_TRUE(fnd::Paths::isSame(docs + "/Recents/", fnd::Paths::recents())) << "neither exists";
}

TEST_F(FileOpsTest, ChildPathRefusesNamesThatLeaveTheFolder) {
    const QString docs = documents();
    makeFolder(home() + "/outside");
    ASSERT_EQ(symlink(QFile::encodeName(home() + "/outside").constData(),
                      QFile::encodeName(docs + "/link").constData()),
              0);
    // Rejected names: empty, "." and "..", names containing a slash, and names with a newline, NUL
    // or tab.
    const QStringList bad = {"", ".", "..", "a/b", "../x", "x\ny", QString("nul") + QChar(0), "tab\t"};
    for (const QString& name : bad)
        EXPECT_FALSE(FileOps::childPath(docs, name).has_value()) << name.toStdString();
    EXPECT_EQ(FileOps::childPath(docs, "Report 2.pdf").value_or(""), docs + "/Report 2.pdf");
    // "..hidden" is an ordinary name because it is neither "." nor "..".
    EXPECT_EQ(FileOps::childPath(docs, "..hidden").value_or(""), docs + "/..hidden");
    // A name through a link that points outside is still one component, but the
    // descendant form refuses to walk through it.
    EXPECT_FALSE(FileOps::descendantPath(docs, "link/secret").has_value());
    EXPECT_FALSE(FileOps::descendantPath(docs, "a/../../x").has_value());
    EXPECT_FALSE(FileOps::descendantPath(docs, "/etc/passwd").has_value());
    EXPECT_EQ(FileOps::descendantPath(docs, "a//b").value_or(""), docs + "/a/b");
}

TEST_F(FileOpsTest, MoveNeverReplaces) {
    const QString docs = documents();
    makeFile(docs + "/a.txt", QByteArray("new"));
    makeFile(docs + "/b.txt", QByteArray("old"));
    QString error;
    EXPECT_FALSE(FileOps::moveWithoutReplacing(docs + "/a.txt", docs + "/b.txt", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(docs + "/b.txt"), "old");
    EXPECT_EQ(readFile(docs + "/a.txt"), "new");
    // A dangling link counts as an existing item.
    ASSERT_EQ(symlink("/nonexistent", QFile::encodeName(docs + "/dangling").constData()), 0);
    EXPECT_FALSE(FileOps::moveWithoutReplacing(docs + "/a.txt", docs + "/dangling"));
    // Into itself.
    makeFolder(docs + "/F/inner");
    // Moving a folder into its own subtree must fail.
    EXPECT_FALSE(FileOps::moveWithoutReplacing(docs + "/F", docs + "/F/inner/F"));
    EXPECT_TRUE(FileOps::moveWithoutReplacing(docs + "/a.txt", docs + "/F/a.txt"));
    EXPECT_EQ(readFile(docs + "/F/a.txt"), "new");
}

TEST_F(FileOpsTest, MoveAcrossFileSystemsCopiesTheTreeThenRemovesTheSource) {
    const QString docs = documents();
    makeFile(docs + "/Tree/one.txt", QByteArray("1"));
    makeFile(docs + "/Tree/.hidden", QByteArray("h"));
    makeFile(docs + "/Tree/sub/two.bin", 70000);
    // The link's target is relative, so after the move it must point at one.txt in the new place.
    ASSERT_EQ(symlink("one.txt", QFile::encodeName(docs + "/Tree/link").constData()), 0);

    // A real second file system when one is at hand, else the copy path forced.
    QString target = docs + "/Moved";
    struct stat a, b;
    // Different st_dev values mean that /dev/shm is on a different file system from docs.
    const bool shm = stat("/dev/shm", &b) == 0 && stat(QFile::encodeName(docs).constData(), &a) == 0 &&
                     a.st_dev != b.st_dev && QFileInfo("/dev/shm").isWritable();
    QTemporaryDir shmDir("/dev/shm/pagewick-test-XXXXXX");
    if (shm && shmDir.isValid())
        target = shmDir.path() + "/Moved";
    else
        FileOps::setForceCrossDevice(true);

    ASSERT_TRUE(FileOps::moveWithoutReplacing(docs + "/Tree", target));
    FileOps::setForceCrossDevice(false);
    EXPECT_FALSE(FileOps::exists(docs + "/Tree"));
    EXPECT_EQ(readFile(target + "/one.txt"), "1");
    EXPECT_EQ(readFile(target + "/.hidden"), "h");
    EXPECT_EQ(QFileInfo(target + "/sub/two.bin").size(), 70000);
    EXPECT_TRUE(QFileInfo(target + "/link").isSymLink());
    EXPECT_EQ(QFileInfo(target + "/link").symLinkTarget(), QFileInfo(target + "/one.txt").absoluteFilePath());
    // No staging leftovers.
    EXPECT_TRUE(QDir(FileOps::deletingLastPathComponent(target))
                    .entryList({".pagewick-move-*"}, QDir::Hidden | QDir::AllEntries)
                    .isEmpty());
}

TEST_F(FileOpsTest, WalkIncludesHiddenEntriesAndDoesNotFollowLinks) {
    const QString docs = documents();
    makeFile(docs + "/A/.hidden/x.txt", 1);
    makeFile(docs + "/A/y.txt", 1);
    makeFile(home() + "/outside/z.txt", 1);
    ASSERT_EQ(symlink(QFile::encodeName(home() + "/outside").constData(),
                      QFile::encodeName(docs + "/A/out").constData()),
              0);
    QStringList seen;
    // Returning true lets the walk continue.
    FileOps::walk(docs + "/A", [&](const QFileInfo& fi) {
        seen << QDir(docs + "/A").relativeFilePath(fi.filePath());
        return true;
    });
    seen.sort();
    // The out link is reported but not entered, so outside/z.txt never shows up.
    EXPECT_EQ(seen, QStringList({".hidden", ".hidden/x.txt", "out", "y.txt"}));

    EXPECT_TRUE(FileOps::removeRecursively(docs + "/A"));
    EXPECT_FALSE(FileOps::exists(docs + "/A"));
    // Removing A deletes only the link, not the folder it points to.
    EXPECT_TRUE(QFile::exists(home() + "/outside/z.txt"));
    // Removing a path that never existed counts as success.
    EXPECT_TRUE(FileOps::removeRecursively(docs + "/never-existed"));
}

TEST_F(FileOpsTest, FirstFreeNameCountsUpBeforeTheExtension) {
    const QString docs = documents();
    EXPECT_EQ(FileOps::firstFreeName(docs, "Report.pdf"), "Report.pdf");
    makeFile(docs + "/Report.pdf", 1);
    makeFile(docs + "/Report 1.pdf", 1);
    // "Report.pdf" and "Report 1.pdf" are taken, so the counter goes up to 2, placed before the
    // extension.
    EXPECT_EQ(FileOps::firstFreeName(docs, "Report.pdf"), "Report 2.pdf");
    makeFolder(docs + "/photos.2024");
    // For this folder, the number is expected after the whole name: "photos.2024 1".
    EXPECT_EQ(FileOps::firstFreeName(docs, "photos.2024"), "photos.2024 1");
    // The count is 3 here (the two Report files and the folder); a missing folder gives -1.
    EXPECT_EQ(FileOps::entryCount(docs), 3);
    EXPECT_EQ(FileOps::entryCount(docs + "/missing"), -1);
}

TEST_F(FileOpsTest, AtomicWriteReplacesWholeOrNothing) {
    const QString path = documents() + "/note.txt";
    ASSERT_TRUE(FileOps::writeAtomically(path, "first"));
    ASSERT_TRUE(FileOps::writeAtomically(path, "second"));
    EXPECT_EQ(readFile(path), "second");
    QString error;
    EXPECT_FALSE(FileOps::writeAtomically(documents() + "/missing/dir/x.txt", "x", &error));
    EXPECT_FALSE(error.isEmpty());

    // A disk that fills up halfway: the write fails and the old content stays.
    error.clear();
    {
        // While limit is alive, a 200-byte write goes past the 100-byte cap and fails the way a
        // full disk would.
        const FileSizeLimit limit(100);
        EXPECT_FALSE(FileOps::writeAtomically(path, QByteArray(200, 'x'), &error));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path), "second");
    // After the failed write, note.txt is still the only file, hidden ones included, so no
    // temporary file was left behind.
    EXPECT_EQ(QDir(documents()).entryList(QDir::Files | QDir::Hidden), QStringList({"note.txt"}));
}

TEST_F(FileOpsTest, CopyKeepsContentAndTimesAndRefusesPipes) {
    const QString docs = documents();
    const QDateTime when(QDate(2024, 2, 29), QTime(8, 30));
    makeFile(docs + "/src/a.bin", 200000, when);
    makeFile(docs + "/src/a.bin.txt", QByteArray("text"));
    ASSERT_TRUE(FileOps::copyRecursively(docs + "/src", docs + "/dst"));
    EXPECT_EQ(readFile(docs + "/dst/a.bin"), readFile(docs + "/src/a.bin"));
    // Besides content, the copy keeps the source's modification time.
    EXPECT_EQ(QFileInfo(docs + "/dst/a.bin").lastModified(), when);
    QString error;
    // Copying onto the existing dst must fail rather than merge or overwrite.
    EXPECT_FALSE(FileOps::copyRecursively(docs + "/src", docs + "/dst", &error)) << "never replaces";

    ASSERT_EQ(mkfifo(QFile::encodeName(docs + "/pipe").constData(), 0600), 0);
    // Copying a FIFO fails with "not a regular file" and creates nothing at the destination.
    EXPECT_FALSE(FileOps::copyRecursively(docs + "/pipe", docs + "/pipe copy", &error));
    EXPECT_TRUE(error.contains("not a regular file"));
    EXPECT_FALSE(FileOps::exists(docs + "/pipe copy"));
}
