/*
 * Tests RarReader against RAR4 archives built on the fly by the RarV4Writer helper, cross-checked
 * with the external bsdtar program. Each test writes an archive into the test documents folder. It
 * then either opens a RarReader and calls entryNames, entries or extractAll, or calls the static
 * extractBeside, which makes a uniquely named folder beside the archive. Results are judged by the
 * result's ok, written, skipped, failed and error fields and by the files left on disk.
 */
#include "archive/RarReader.h"
#include "foundation/FileOps.h"
#include "support/PagewickTest.h"
#include "support/RarV4Writer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <clocale>
#include <string>

using arc::RarReader;
using fnd::FileOps;

namespace {
class RarReaderTest : public PagewickTest {
  protected:
    QString folder() const { return documents(); }
    QString path(const QString& name) const { return FileOps::appendingPathComponent(folder(), name); }
    // Runs bsdtar with the given arguments, waits up to 30 seconds and returns its standard output
    // decoded as UTF-8. If the program cannot start, the output is empty and the listing checks
    // fail.
    QString bsdtar(const QStringList& args) const {
        QProcess p;
        p.start(QStringLiteral("bsdtar"), args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};
} // namespace

TEST_F(RarReaderTest, FixtureWriterAgreesWithAnIndependentReader) {
    RarV4Writer w(path(QStringLiteral("check.rar")));
    w.addFolder("docs");
    w.addFile("docs/a.txt", "hello rar");
    w.addFile("caf\xc3\xa9.txt", QByteArray(70000, 'z'));
    ASSERT_TRUE(w.finish());

    const QString listing = bsdtar({QStringLiteral("-tvf"), path(QStringLiteral("check.rar"))});
    EXPECT_TRUE(listing.contains(QStringLiteral("docs/a.txt"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QString::fromUtf8("café.txt"))) << listing.toStdString();
    // The spaces around the number make it match as the size column of the verbose listing, not as
    // part of a name or date.
    EXPECT_TRUE(listing.contains(QStringLiteral(" 70000 "))) << listing.toStdString();
    EXPECT_EQ(
        bsdtar({QStringLiteral("-xOf"), path(QStringLiteral("check.rar")), QStringLiteral("docs/a.txt")}),
        QStringLiteral("hello rar"));

    RarReader reader;
    ASSERT_TRUE(reader.open(path(QStringLiteral("check.rar"))));
    // Names come back in archive order, with the folder entry included and the UTF-8 name decoded
    // to the same text.
    EXPECT_EQ(reader.entryNames(), (QStringList{QStringLiteral("docs"), QStringLiteral("docs/a.txt"),
                                                QString::fromUtf8("café.txt")}));
    const auto entries = reader.entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[0].folder);
    EXPECT_EQ(entries[2].size, 70000);
}

TEST_F(RarReaderTest, ExtractsFoldersAndFilesAndLeavesOutWhatMustNotBeWritten) {
    const QString outside = makeFolder(path(QStringLiteral("outside")));
    RarV4Writer w(path(QStringLiteral("Comic.cbr")));
    w.addFile("ch1/pages/001.jpg", "page one");
    w.addFolder("empty dir");
    w.addFile("ch1/secret.txt", "sealed", /*encrypted=*/true);
    w.addFile("ch2/blank.txt", {});
    // These four names climb out of the destination or are absolute, so they must be dropped; the
    // link entry after them is skipped rather than created.
    w.addFile("../../outside/evil.txt", "escaped");
    w.addFile("../outside/x/evil.txt", "escaped");
    w.addFile("/abs.txt", "absolute");
    w.addFile("a\\..\\..\\outside\\b.txt", "escaped");
    w.addSymlink("link", "../outside");
    w.addFile("link/through.txt", "escaped");
    w.addFile("caf\xc3\xa9/ok.txt", "fine");
    ASSERT_TRUE(w.finish());

    QString created;
    const auto result = RarReader::extractBeside(path(QStringLiteral("Comic.cbr")), &created);
    EXPECT_EQ(created, path(QStringLiteral("Comic")));
    // Folders end in a slash; "empty dir" exists only because of its own folder entry.
    EXPECT_EQ(tree(created), (QStringList{QString::fromUtf8("café/"), QString::fromUtf8("café/ok.txt"),
                                          QStringLiteral("ch1/"), QStringLiteral("ch1/pages/"),
                                          QStringLiteral("ch1/pages/001.jpg"), QStringLiteral("ch2/"),
                                          QStringLiteral("empty dir/"), QStringLiteral("link/"),
                                          QStringLiteral("link/through.txt")}));
    EXPECT_EQ(readFile(created + QStringLiteral("/ch1/pages/001.jpg")), QByteArray("page one"));
    // The link entry is not made, so the later "link/…" entry lands in a real folder inside.
    EXPECT_FALSE(QFileInfo(created + QStringLiteral("/link")).isSymLink());
    EXPECT_TRUE(tree(outside).isEmpty()) << tree(outside).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(FileOps::entryCount(folder()), 3) << "only the archive, its folder and 'outside'";
    // The three written entries are the files in the tree above: café/ok.txt, ch1/pages/001.jpg
    // and link/through.txt.
    EXPECT_EQ(result.written, 3);
    EXPECT_TRUE(result.skipped.contains(QStringLiteral("ch1/secret.txt")));
    EXPECT_TRUE(result.skipped.contains(QStringLiteral("link")));
    EXPECT_TRUE(result.ok) << result.error.toStdString();
}

TEST_F(RarReaderTest, UnreadableArchivesLeaveAnEmptyUniqueFolderAndSayWhy) {
    // "New" and "New 1" already exist, so the folder for New.rar must count up to "New 2".
    makeFolder(path(QStringLiteral("New")));
    makeFolder(path(QStringLiteral("New 1")));
    // A RAR5 archive, a zip under a .cbr name and an empty file are three inputs RarReader cannot
    // read. Each must still leave its newly made folder, empty, together with a reason.
    makeFile(path(QStringLiteral("New.rar")), rar5Archive());
    makeFile(path(QStringLiteral("Zipped.cbr")), QByteArray("PK\x03\x04", 4) + QByteArray(100, '\0'));
    makeFile(path(QStringLiteral("Nothing.rar")), QByteArray());

    const struct {
        const char* archive;
        const char* folder;
    } cases[] = {{"New.rar", "New 2"}, {"Zipped.cbr", "Zipped"}, {"Nothing.rar", "Nothing"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        QString created;
        const auto result = RarReader::extractBeside(path(QString::fromUtf8(c.archive)), &created);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_EQ(created, path(QString::fromUtf8(c.folder)));
        EXPECT_EQ(FileOps::entryCount(created), 0);
    }
}

TEST_F(RarReaderTest, TruncatedEntryNeverReplacesAnExistingFile) {
    const QString archive = path(QStringLiteral("bad.rar"));
    RarV4Writer w(archive);
    w.addFile("first.txt", "complete");
    w.addFile("keep.txt", QByteArray(300000, 'n'));
    ASSERT_TRUE(w.finish());
    // Cutting the archive to 200000 bytes leaves first.txt whole but ends inside keep.txt's 300000
    // bytes of data, so only that entry fails.
    makeFile(archive, readFile(archive).left(200000));
    const QString dest = makeFolder(path(QStringLiteral("dest")));
    makeFile(dest + QStringLiteral("/keep.txt"), QByteArray("original"));

    RarReader reader;
    ASSERT_TRUE(reader.open(archive));
    const auto result = reader.extractAll(dest);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failed, QStringList{QStringLiteral("keep.txt")});
    EXPECT_EQ(readFile(dest + QStringLiteral("/keep.txt")), QByteArray("original"));
    EXPECT_EQ(readFile(dest + QStringLiteral("/first.txt")), QByteArray("complete"));
    EXPECT_EQ(FileOps::entryCount(dest), 2) << "no temporary file left behind";

    // Where no file stood, the partial one is removed again.
    const QString fresh = makeFolder(path(QStringLiteral("fresh")));
    // The same opened reader extracts a second time. In a folder where no keep.txt stood, only
    // first.txt remains, hence a count of 1.
    EXPECT_FALSE(reader.extractAll(fresh).ok);
    EXPECT_EQ(FileOps::entryCount(fresh), 1);
    EXPECT_FALSE(FileOps::exists(fresh + QStringLiteral("/keep.txt")));
}

TEST_F(RarReaderTest, NonLatinNamesComeOutWhateverTheLocaleAndAnUnreadableNameIsAFailure) {
    // As when started without a UTF-8 locale (LANG unset).
    const std::string before = setlocale(LC_ALL, nullptr);
    // The previous locale name was copied into a std::string above because the pointer setlocale
    // returns may be overwritten by this call. Under "C", the non-ASCII names below must still
    // come out right.
    ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
    const QString archive = path(QStringLiteral("Names.rar"));
    RarV4Writer w(archive);
    w.addFile("caf\xc3\xa9.txt", "accent");
    w.addFile("\xd0\xbf\xd0\xb8\xd1\x81\xd1\x8c\xd0\xbc\xd0\xbe/\xe6\x9b\xb8.txt", "letters");
    w.addFile("plain.txt", "ascii");
    ASSERT_TRUE(w.finish());
    const QString dest = makeFolder(path(QStringLiteral("names")));
    RarReader reader;
    ASSERT_TRUE(reader.open(archive));
    const auto result = reader.extractAll(dest);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.written, 3);
    EXPECT_EQ(readFile(dest + QString::fromUtf8("/café.txt")), QByteArray("accent"));
    EXPECT_EQ(readFile(dest + QString::fromUtf8("/письмо/書.txt")), QByteArray("letters"));

    // A name that is no text at all: a failed entry with its reason, never a quiet success.
    const QString broken = path(QStringLiteral("Broken.rar"));
    RarV4Writer b(broken);
    b.addFile("ok.txt", "fine");
    // The second entry's name bytes do not form valid UTF-8, so the failure is reported by
    // position as "entry 2" rather than by name.
    b.addFile("bad\xff\xfe.txt", "lost");
    ASSERT_TRUE(b.finish());
    const QString out = makeFolder(path(QStringLiteral("broken")));
    ASSERT_TRUE(reader.open(broken));
    const auto failed = reader.extractAll(out);
    // Puts back the saved locale once both extractions have run under "C".
    setlocale(LC_ALL, before.c_str());
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.failed, QStringList{QStringLiteral("entry 2")});
    EXPECT_TRUE(failed.error.contains(QStringLiteral("cannot be read"))) << failed.error.toStdString();
    EXPECT_EQ(readFile(out + QStringLiteral("/ok.txt")), QByteArray("fine"));
}
