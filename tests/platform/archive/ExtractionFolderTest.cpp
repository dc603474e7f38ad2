/*
 * Checks the path rules the archive extractors rely on. EntryPath::normalised turns a raw entry
 * name into a clean relative path or refuses it. ExtractionFolder, built on a destination root,
 * refuses to create any folder or file target that would pass through a symlink or an existing
 * file.
 */
#include "archive/ExtractionFolder.h"
#include "archive/EntryPath.h"
#include "foundation/FileOps.h"
#include "support/PagewickTest.h"

#include <QFile>

using arc::EntryPath;
using arc::ExtractionFolder;
using fnd::FileOps;

class ExtractionFolderTest : public PagewickTest {};

TEST_F(ExtractionFolderTest, EntryNamesAreNormalisedOrRefused) {
    // Backslashes become slashes, and "." parts and doubled slashes drop out. A drive prefix with
    // no backslash after it is stripped, so "C:docs\x" gives "docs/x". Names that climb above the
    // root, are absolute or UNC, are empty after cleaning, or hold a control character are
    // refused.
    const struct {
        const char* raw;
        const char* expected; // nullptr: refused
    } cases[] = {
        {"a/b.txt", "a/b.txt"},      {"a\\b\\c.txt", "a/b/c.txt"},
        {"./a//b/", "a/b"},          {"C:docs\\x", "docs/x"},
        {"../e", nullptr},           {"/abs", nullptr},
        {"a/../../e", nullptr},      {"a\\..\\..\\b", nullptr},
        {"C:\\Windows\\x", nullptr}, {"\\\\server\\share", nullptr},
        {"a/..", nullptr},           {"./", nullptr},
        {"tab\there", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        const auto got = EntryPath::normalised(QString::fromUtf8(c.raw));
        if (c.expected)
            EXPECT_EQ(got.value_or(QStringLiteral("<refused>")), QString::fromUtf8(c.expected));
        else
            EXPECT_FALSE(got.has_value()) << got->toStdString();
    }
}

TEST_F(ExtractionFolderTest, NeverGoesThroughALinkOrAFileStandingInTheWay) {
    const QString outside = makeFolder(home() + QStringLiteral("/outside"));
    const QString root = makeFolder(documents() + QStringLiteral("/dest"));
    // "out" is a link to a folder outside the root and "file" is a plain file, so each blocks
    // every path beneath it.
    QFile::link(outside, root + QStringLiteral("/out"));
    makeFile(root + QStringLiteral("/file"), QByteArray("x"));

    ExtractionFolder folder(root);
    QString error;
    EXPECT_FALSE(folder.makeFolder(QStringLiteral("out/x"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(folder.fileTarget(QStringLiteral("out/y.txt")));
    EXPECT_FALSE(folder.fileTarget(QStringLiteral("file/z.txt")));
    EXPECT_EQ(folder.fileTarget(QStringLiteral("ok/deep/a.txt")).value_or(QString()),
              root + QStringLiteral("/ok/deep/a.txt"));
    EXPECT_TRUE(FileOps::isDirectory(root + QStringLiteral("/ok/deep")));
    EXPECT_EQ(FileOps::entryCount(outside), 0);
}
