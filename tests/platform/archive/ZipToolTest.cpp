/*
 * Tests ZipTool's packing (zipItems, zipForAttachment) and unpacking (unzipInto, unzipBeside)
 * together with ZipReader and the EntryPath helpers. Archives come from ZipTool itself, from the
 * Info-ZIP zip program, from minizip with raw entry names, or from bytes laid out by hand. Results
 * are checked through the result fields, through ZipReader's entry list and through the unzip and
 * zipinfo programs. The cases cover layout, UTF-8 names, hostile paths, encryption, damage, links
 * and special files, cancellation, unique folder names, private attachment archives and oversized
 * claimed sizes.
 */
#include "archive/ZipTool.h"
#include "archive/EntryPath.h"
#include "archive/ZipReader.h"
#include "foundation/FileOps.h"
#include "support/PagewickTest.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <minizip/zip.h>
#include <sys/stat.h>

using arc::ZipReader;
using arc::ZipTool;
using fnd::FileOps;

namespace {
class ZipToolTest : public PagewickTest {
  protected:
    QString path(const QString& name) const { return FileOps::appendingPathComponent(documents(), name); }
    // Lists entry names as ZipReader reports them, in archive order; an archive that cannot be
    // opened gives an empty list.
    QStringList entryNames(const QString& archive) const {
        ZipReader reader;
        QStringList names;
        if (reader.open(archive))
            for (const auto& e : reader.entries())
                names << e.name;
        return names;
    }
    // Info-ZIP's own reading of an archive: exit code and output.
    static std::pair<int, QString> run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
    }

    // One entry for writeRawZip: the stored name bytes, the content, and a Unix mode for the
    // entry's external attributes. A mode of zero leaves those bits clear.
    struct RawEntry {
        QByteArray name;
        QByteArray data;
        mode_t unixMode = 0;
    };
    // Writes entries with names exactly as given, as a hostile archive would.
    static void writeRawZip(const QString& path, const QList<RawEntry>& entries) {
        // APPEND_STATUS_CREATE starts a new archive file at the path.
        zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
        ASSERT_NE(zf, nullptr);
        for (const RawEntry& e : entries) {
            zip_fileinfo info{};
            info.tmz_date.tm_year = 2024;
            info.tmz_date.tm_mday = 1;
            // The high 16 bits of a zip entry's external attributes carry the Unix mode. S_IFLNK
            // here therefore makes a reader treat the entry as a symbolic link whose data is the
            // link target.
            info.external_fa = uLong(e.unixMode) << 16;
            // The entry uses raw deflate (negative window bits) and no password. Version-made-by
            // is (3 << 8) | 30, and its high byte 3 marks a Unix host, so readers apply the mode
            // bits set above.
            ASSERT_EQ(zipOpenNewFileInZip4_64(zf, e.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                              Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                              Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 30, 0, 0),
                      ZIP_OK);
            zipWriteInFileInZip(zf, e.data.constData(), unsigned(e.data.size()));
            zipCloseFileInZip(zf);
        }
        zipClose(zf, nullptr);
    }
};
} // namespace

TEST_F(ZipToolTest, PacksOneFileOneFolderOrSeveralItemsWithTheExpectedLayout) {
    // Three days back gives a time clearly different from now, so a kept modification time can be
    // told apart from a fresh one.
    const QDateTime modified = QDateTime::currentDateTime().addDays(-3);
    makeFile(path(QStringLiteral("a.pdf")), QByteArray("%PDF-1.4 tiny"));
    makeFile(path(QStringLiteral("Photos/one.jpg")), 5000, modified);
    makeFile(path(QStringLiteral("Photos/trip/two.jpg")), QByteArray("two"));
    makeFolder(path(QStringLiteral("Photos/empty")));
    makeFile(path(QStringLiteral("Archivequillmoss/mine.txt")), QByteArray("user data"));
    makeFile(path(QString::fromUtf8("Résumé.txt")), QByteArray("cv"));

    // Each case packs the named items from documents(). A lone file keeps its name, and a lone
    // folder is packed by its contents without the folder name. When several items are packed,
    // each keeps its own top-level name. The empty "Photos/empty" folder never appears as an
    // entry.
    const struct {
        QStringList names;
        const char* archive;
        QStringList entries;
    } cases[] = {
        {{QStringLiteral("a.pdf")}, "Doc.zip", {QStringLiteral("a.pdf")}},
        {{QStringLiteral("Photos")},
         "Photos.zip",
         {QStringLiteral("one.jpg"), QStringLiteral("trip/two.jpg")}},
        {{QStringLiteral("Photos"), QStringLiteral("Archivequillmoss"), QString::fromUtf8("Résumé.txt")},
         "Several.zip",
         {QStringLiteral("Photos/one.jpg"), QStringLiteral("Photos/trip/two.jpg"),
          QStringLiteral("Archivequillmoss/mine.txt"), QString::fromUtf8("Résumé.txt")}},
        {{QStringLiteral("Archivequillmoss")}, "Staging.zip", {QStringLiteral("mine.txt")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const QString archive = path(QString::fromUtf8(c.archive));
        const auto result = ZipTool::zipItems(documents(), c.names, archive);
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        // written equals the number of file entries stored.
        EXPECT_EQ(result.written, c.entries.size());
        QStringList names = entryNames(archive), expected = c.entries;
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected);
        // An independent reader agrees, and the archive tests clean.
        const auto [testRc, testOut] = run(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
        EXPECT_EQ(testRc, 0) << testOut.toStdString();
        const auto [infoRc, listed] = run(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive});
        EXPECT_EQ(infoRc, 0);
        // zipinfo -1 prints one name per line, so splitting and sorting gives a list that can be
        // compared with the expected one.
        QStringList infoNames = listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        infoNames.sort();
        EXPECT_EQ(infoNames, expected);
    }
    // Nothing was staged, copied or removed in the user's folder.
    EXPECT_EQ(readFile(path(QStringLiteral("Archivequillmoss/mine.txt"))), QByteArray("user data"));
    // Four source items plus the four archives just made; any staging copy left behind would raise
    // the count.
    EXPECT_EQ(FileOps::entryCount(documents()), 4 + 4);

    // Unpacking beside the archive gives the contents directly below "Photos 1", times kept.
    QString created;
    // A folder named "Photos" already exists, so the destination counts up to "Photos 1".
    const auto result = ZipTool::unzipBeside(path(QStringLiteral("Photos.zip")), &created);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(created, path(QStringLiteral("Photos 1")));
    EXPECT_EQ(tree(created), (QStringList{QStringLiteral("one.jpg"), QStringLiteral("trip/"),
                                          QStringLiteral("trip/two.jpg")}));
    EXPECT_EQ(QFileInfo(created + QStringLiteral("/one.jpg")).size(), 5000);
    // Two seconds of slack covers the zip time stamp, which is stored with two-second resolution.
    EXPECT_LE(qAbs(QFileInfo(created + QStringLiteral("/one.jpg")).lastModified().secsTo(modified)), 2);
}

TEST_F(ZipToolTest, NamesAreStoredAsFlaggedUtf8) {
    makeFile(path(QString::fromUtf8("Ünïcödé 文件.txt")), QByteArray("x"));
    const QString archive = path(QStringLiteral("u.zip"));
    ASSERT_TRUE(ZipTool::zipItems(documents(), {QString::fromUtf8("Ünïcödé 文件.txt")}, archive).ok);
    const QByteArray bytes = readFile(archive);
    ASSERT_TRUE(bytes.startsWith("PK\x03\x04"));
    // Bytes 6 and 7 of the first local file header are its general-purpose flags, stored
    // little-endian. Bit 0x800 marks the entry name as UTF-8.
    const int flags = quint8(bytes[6]) | quint8(bytes[7]) << 8;
    EXPECT_TRUE(flags & 0x800);
    EXPECT_EQ(entryNames(archive), QStringList{QString::fromUtf8("Ünïcödé 文件.txt")});
    EXPECT_TRUE(run(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive})
                    .second.contains(QString::fromUtf8("Ünïcödé 文件.txt")));
}

TEST_F(ZipToolTest, UnflaggedNamesAreReadAsUtf8WhenValidElseAsTheDosCodePage) {
    // Unflagged bytes that form valid UTF-8 are read as UTF-8. Bytes that do not, as in the second
    // and third names, fall back to the DOS code page and give the accented letters shown.
    EXPECT_EQ(arc::EntryPath::decodeZipName("caf\xc3\xa9", false), QString::fromUtf8("café"));
    EXPECT_EQ(arc::EntryPath::decodeZipName("caf\x82", false), QString::fromUtf8("café"));
    EXPECT_EQ(arc::EntryPath::decodeZipName("\x9a\x81ro", false), QString::fromUtf8("Üüro"));
}

TEST_F(ZipToolTest, HostileEntriesNeverLandOutsideAndWellFormedSiblingsAreWritten) {
    const QString outside = makeFolder(path(QStringLiteral("outside")));
    const QString archive = path(QStringLiteral("evil.zip"));
    // Of the eleven raw entries, the first six climb out, are absolute or carry a drive root, and
    // the symlink entry is skipped too: seven skipped. The last four are written, "C:docs\win.txt"
    // and "./dot/./x.txt" after normalising to "docs/win.txt" and "dot/x.txt".
    writeRawZip(archive, {
                             {"../evil.txt", "e"},
                             {"../outside/evil.txt", "e"},
                             {"/abs.txt", "e"},
                             {"a/../../outside/e.txt", "e"},
                             {"a\\..\\..\\b.txt", "e"},
                             {"C:\\Windows\\evil.txt", "e"},
                             {"link", "../outside", S_IFLNK | 0777},
                             {"link/through.txt", "e"},
                             {"ok/good.txt", "good"},
                             {"C:docs\\win.txt", "win"},
                             {"./dot/./x.txt", "dot"},
                         });
    QString created;
    const auto result = ZipTool::unzipBeside(archive, &created);
    EXPECT_EQ(created, path(QStringLiteral("evil")));
    EXPECT_EQ(tree(created), (QStringList{QStringLiteral("docs/"), QStringLiteral("docs/win.txt"),
                                          QStringLiteral("dot/"), QStringLiteral("dot/x.txt"),
                                          QStringLiteral("link/"), QStringLiteral("link/through.txt"),
                                          QStringLiteral("ok/"), QStringLiteral("ok/good.txt")}));
    EXPECT_FALSE(QFileInfo(created + QStringLiteral("/link")).isSymLink());
    EXPECT_EQ(readFile(created + QStringLiteral("/ok/good.txt")), QByteArray("good"));
    EXPECT_TRUE(tree(outside).isEmpty());
    // Only outside, evil.zip and the evil folder remain in documents().
    EXPECT_EQ(FileOps::entryCount(documents()), 3);
    // A /abs.txt may already exist on the machine, so only a file holding this entry's "e" counts
    // as an escape.
    EXPECT_FALSE(FileOps::exists(QStringLiteral("/abs.txt")) && readFile(QStringLiteral("/abs.txt")) == "e");
    EXPECT_EQ(result.skipped.size(), 7) << result.skipped.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(result.written, 4);
}

TEST_F(ZipToolTest, EncryptedEntriesAreSkipped) {
    makeFile(path(QStringLiteral("src/secret.txt")), QByteArray("hidden"));
    makeFile(path(QStringLiteral("src/plain.txt")), QByteArray("open"));
    const QString archive = path(QStringLiteral("mixed.zip"));
    // zip -P encrypts secret.txt with a password; the second run adds plain.txt, unencrypted, to
    // the same archive.
    QProcess zip;
    zip.setWorkingDirectory(path(QStringLiteral("src")));
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("pw"),
                                      archive, QStringLiteral("secret.txt")});
    ASSERT_TRUE(zip.waitForFinished(30000));
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), archive, QStringLiteral("plain.txt")});
    ASSERT_TRUE(zip.waitForFinished(30000));

    const QString dest = path(QStringLiteral("out"));
    // dest does not exist beforehand; unzipInto creates it.
    const auto result = ZipTool::unzipInto(archive, dest);
    EXPECT_EQ(tree(dest), QStringList{QStringLiteral("plain.txt")});
    EXPECT_EQ(result.skipped, QStringList{QStringLiteral("secret.txt")});
}

TEST_F(ZipToolTest, FailuresAreReportedAndNeverDestroyExistingFiles) {
    // A damaged entry: the file already at its place stays, the sound sibling is written.
    makeFile(path(QStringLiteral("src/first.txt")), QByteArray(4000, 'a') + QByteArray("tail"));
    makeFile(path(QStringLiteral("src/second.txt")), QByteArray("second"));
    const QString archive = path(QStringLiteral("broken.zip"));
    ASSERT_TRUE(ZipTool::zipItems(path(QStringLiteral("src")),
                                  {QStringLiteral("first.txt"), QStringLiteral("second.txt")}, archive)
                    .ok);
    QByteArray bytes = readFile(archive);
    // A local header is 30 fixed bytes followed by the 9-byte name "first.txt", with no extra
    // field assumed. Offset 44 is therefore five bytes into the first entry's compressed data.
    // Flipping bits there makes that entry fail while second.txt stays intact.
    bytes[30 + 9 + 5] = char(bytes[30 + 9 + 5] ^ 0x55); // inside first.txt's compressed data
    makeFile(archive, bytes);
    const QString dest = makeFolder(path(QStringLiteral("dest")));
    makeFile(dest + QStringLiteral("/first.txt"), QByteArray("original"));
    auto result = ZipTool::unzipInto(archive, dest);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(result.failed, QStringList{QStringLiteral("first.txt")});
    EXPECT_EQ(readFile(dest + QStringLiteral("/first.txt")), QByteArray("original"));
    EXPECT_EQ(readFile(dest + QStringLiteral("/second.txt")), QByteArray("second"));
    EXPECT_EQ(FileOps::entryCount(dest), 2) << "no temporary file left behind";

    // Not a zip: an error, and no folder made.
    makeFile(path(QStringLiteral("fake.zip")), QByteArray("not a zip at all"));
    QString created;
    result = ZipTool::unzipBeside(path(QStringLiteral("fake.zip")), &created);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, QStringLiteral("\"fake.zip\" is not a zip archive that can be read."));
    EXPECT_TRUE(created.isEmpty());
    EXPECT_FALSE(FileOps::exists(path(QStringLiteral("fake"))));

    // An existing archive is never replaced; nothing selected writes nothing.
    makeFile(path(QStringLiteral("taken.zip")), QByteArray("mine"));
    result = ZipTool::zipItems(documents(), {QStringLiteral("src")}, path(QStringLiteral("taken.zip")));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(readFile(path(QStringLiteral("taken.zip"))), QByteArray("mine"));
    result = ZipTool::zipItems(documents(), {}, path(QStringLiteral("none.zip")));
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(FileOps::exists(path(QStringLiteral("none.zip"))));
    // The five are src, broken.zip, dest, fake.zip and taken.zip.
    EXPECT_EQ(FileOps::entryCount(documents()), 5) << "no temporary archive left behind";
}

TEST_F(ZipToolTest, LinksAndSpecialFilesInThePackedTreeAreNotFollowed) {
    const QString secret = makeFile(home() + QStringLiteral("/private.key"), QByteArray("secret"));
    makeFile(path(QStringLiteral("Box/real.txt")), QByteArray("real"));
    // Two symlinks, one to a file and one to a folder outside documents(), plus a named pipe; none
    // of them may be followed or read.
    QFile::link(secret, path(QStringLiteral("Box/key-link")));
    QFile::link(home(), path(QStringLiteral("Box/home-link")));
    mkfifo(QFile::encodeName(path(QStringLiteral("Box/pipe"))).constData(), 0600);
    const QString archive = path(QStringLiteral("Box.zip"));
    auto result = ZipTool::zipItems(documents(), {QStringLiteral("Box")}, archive);
    EXPECT_TRUE(result.ok);
    // Only the regular file is packed. Skipped names are given relative to the packed folder.
    EXPECT_EQ(entryNames(archive), QStringList{QStringLiteral("real.txt")});
    QStringList skipped = result.skipped;
    skipped.sort();
    EXPECT_EQ(skipped, QStringList({"home-link", "key-link", "pipe"})) << "what was left out is told";

    // Nothing but links, pipes and empty folders: no archive, and the reason.
    makeFolder(path(QStringLiteral("Void/empty")));
    QFile::link(secret, path(QStringLiteral("Void/link")));
    // The empty folder gives no entry and is not listed as skipped; only the link is. Nothing is
    // left to pack, so no archive is written.
    result = ZipTool::zipItems(documents(), {QStringLiteral("Void")}, path(QStringLiteral("Void.zip")));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("nothing to pack"))) << result.error.toStdString();
    EXPECT_EQ(result.skipped, QStringList{QStringLiteral("link")});
    EXPECT_FALSE(FileOps::exists(path(QStringLiteral("Void.zip"))));
    // A lone selected pipe, packed from inside Box, fails the same way.
    result = ZipTool::zipItems(path(QStringLiteral("Box")), {QStringLiteral("pipe")},
                               path(QStringLiteral("links.zip")));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("nothing to pack"))) << result.error.toStdString();
    EXPECT_EQ(result.skipped, QStringList({"pipe"}));
    EXPECT_FALSE(FileOps::exists(path(QStringLiteral("links.zip"))));
}

TEST_F(ZipToolTest, CancellingLeavesNoArchive) {
    makeFile(path(QStringLiteral("big.bin")), QByteArray(3 << 20, 'q'));
    const QString archive = path(QStringLiteral("big.zip"));
    int calls = 0;
    // The callback receives bytes done and the 3 MiB total. It returns false on its second call,
    // once ++calls reaches 2, which asks zipItems to stop.
    const auto result =
        ZipTool::zipItems(documents(), {QStringLiteral("big.bin")}, archive, [&](qint64 done, qint64 total) {
            EXPECT_EQ(total, 3 << 20);
            EXPECT_LE(done, total);
            return ++calls < 2;
        });
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.ok);
    // Only big.bin remains; the partial big.zip has been removed.
    EXPECT_EQ(FileOps::entryCount(documents()), 1);
}

TEST_F(ZipToolTest, UniqueDestinationCountsUpPastTakenNames) {
    makeFile(path(QStringLiteral("x.zip")));
    // The extension is dropped, and the file x.zip itself does not block the name "x". Each folder
    // that then takes the name moves the choice on to the next number.
    EXPECT_EQ(arc::EntryPath::uniqueDestination(path(QStringLiteral("x.zip"))), path(QStringLiteral("x")));
    makeFolder(path(QStringLiteral("x")));
    EXPECT_EQ(arc::EntryPath::uniqueDestination(path(QStringLiteral("x.zip"))), path(QStringLiteral("x 1")));
    makeFolder(path(QStringLiteral("x 1")));
    EXPECT_EQ(arc::EntryPath::uniqueDestination(path(QStringLiteral("x.zip"))), path(QStringLiteral("x 2")));
}

TEST_F(ZipToolTest, ArchiveForSendingIsMadePrivatelyAndLeavesTheUsersFilesAlone) {
    makeFile(path(QStringLiteral("Photos/p.jpg")), QByteArray("jpeg"));
    makeFile(path(QStringLiteral("Photos.zip")), QByteArray("the user's own archive"));
    // The archive goes under this private root rather than documents(), so the user's own
    // Photos.zip there is left unchanged.
    const QString privateRoot = home() + QStringLiteral("/tmp/outgoing");
    QString archive;
    const auto result =
        ZipTool::zipForAttachment(documents(), QStringLiteral("Photos"), privateRoot, &archive);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(FileOps::lastPathComponent(archive), QStringLiteral("Photos.zip"));
    EXPECT_TRUE(FileOps::isStrictlyInside(privateRoot, archive));
    EXPECT_EQ(entryNames(archive), QStringList{QStringLiteral("p.jpg")});
    EXPECT_EQ(readFile(path(QStringLiteral("Photos.zip"))), QByteArray("the user's own archive"));
    // documents() still holds only Photos and Photos.zip.
    EXPECT_EQ(FileOps::entryCount(documents()), 2);

    // A second one for the same folder gets its own private folder.
    QString second;
    ASSERT_TRUE(ZipTool::zipForAttachment(documents(), QStringLiteral("Photos"), privateRoot, &second).ok);
    EXPECT_NE(second, archive);
    EXPECT_TRUE(FileOps::exists(archive));
}

TEST_F(ZipToolTest, ArchivesFromAnotherToolExtractInEveryLayout) {
    QByteArray text;
    // Twenty thousand similar lines compress well, so the deflated and stored layouts differ
    // clearly in size.
    for (int i = 0; i < 20000; ++i)
        text += "line " + QByteArray::number(i) + " of a text that packs well\n";
    const QString src = makeFolder(path(QStringLiteral("src")));
    makeFile(src + QStringLiteral("/text.txt"), text);
    makeFile(src + QStringLiteral("/sub/small.txt"), QByteArray("small"));
    makeFile(src + QStringLiteral("/empty.txt"), QByteArray());

    const struct {
        const char* name;
        QStringList zipArgs; // run in src; "-" writes to stdout, which needs trailing data descriptors
    } cases[] = {
        {"plain", {QStringLiteral("-r")}},
        {"stored", {QStringLiteral("-r"), QStringLiteral("-0")}},
        {"forced 64-bit", {QStringLiteral("-r"), QStringLiteral("-fz")}},
        {"streamed", {QStringLiteral("-r")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = path(QString::fromUtf8(c.name) + QStringLiteral(".zip"));
        QProcess zip;
        zip.setWorkingDirectory(src);
        // For the streamed case, QProcess writes zip's standard output straight into the archive
        // file; the other cases pass the archive path to zip as an argument.
        const bool streamed = QByteArray(c.name) == "streamed";
        if (streamed)
            zip.setStandardOutputFile(archive);
        zip.start(QStringLiteral("zip"),
                  QStringList{QStringLiteral("-q")} + c.zipArgs +
                      QStringList{streamed ? QStringLiteral("-") : archive, QStringLiteral(".")});
        ASSERT_TRUE(zip.waitForFinished(30000));
        ASSERT_EQ(zip.exitCode(), 0);

        ZipReader reader;
        ASSERT_TRUE(reader.open(archive));
        // The uncompressed size of text.txt must match even in the layout that records it only
        // after the data.
        for (const auto& e : reader.entries()) {
            if (e.name == QLatin1String("text.txt")) {
                EXPECT_EQ(e.size, text.size());
            }
        }
        const QString dest = path(QString::fromUtf8(c.name));
        const auto result = ZipTool::unzipInto(archive, dest);
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(readFile(dest + QStringLiteral("/text.txt")), text);
        EXPECT_EQ(readFile(dest + QStringLiteral("/sub/small.txt")), QByteArray("small"));
        EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/empty.txt")).isFile());
        // Three files; the folder sub is not counted.
        EXPECT_EQ(result.written, 3);
    }
}

TEST_F(ZipToolTest, ArchivesWithAStubInFrontExtractAsUnzipDoes) {
    const QString src = makeFolder(path(QStringLiteral("src")));
    makeFile(src + QStringLiteral("/a.txt"), QByteArray("first file"));
    makeFile(src + QStringLiteral("/sub/b.txt"), QByteArray(5000, 'b'));
    for (const char* layout : {"plain", "forced 64-bit"}) {
        SCOPED_TRACE(layout);
        const QString plain = path(QStringLiteral("plain.zip"));
        // zip adds to an archive that already exists, so the previous layout's plain.zip is
        // removed first.
        QFile::remove(plain);
        QProcess zip;
        zip.setWorkingDirectory(src);
        QStringList args{QStringLiteral("-q"), QStringLiteral("-r")};
        if (QByteArray(layout) == "forced 64-bit")
            args << QStringLiteral("-fz");
        zip.start(QStringLiteral("zip"), args + QStringList{plain, QStringLiteral(".")});
        ASSERT_TRUE(zip.waitForFinished(30000));
        ASSERT_EQ(zip.exitCode(), 0);
        // A self-extracting archive: a program in front, the offsets inside left as they were.
        const QString archive = path(QString::fromUtf8(layout) + QStringLiteral(".exe"));
        // 4096 bytes go in front with no offset adjusted, so every recorded offset now falls 4096
        // bytes short of its header.
        makeFile(archive, QByteArray(4096, '\x7f') + readFile(plain));

        const QString theirs = path(QString::fromUtf8(layout) + QStringLiteral(" unzip"));
        const auto [code, out] =
            run(QStringLiteral("unzip"), {QStringLiteral("-q"), archive, QStringLiteral("-d"), theirs});
        ASSERT_LE(code, 1) << "unzip warns about the extra bytes and extracts";
        ASSERT_EQ(readFile(theirs + QStringLiteral("/a.txt")), "first file");

        const QString ours = path(QString::fromUtf8(layout) + QStringLiteral(" ours"));
        const auto result = ZipTool::unzipInto(archive, ours);
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.written, 2);
        // Our extraction must match what unzip produced from the same file.
        EXPECT_EQ(readFile(ours + QStringLiteral("/a.txt")), readFile(theirs + QStringLiteral("/a.txt")));
        EXPECT_EQ(readFile(ours + QStringLiteral("/sub/b.txt")),
                  readFile(theirs + QStringLiteral("/sub/b.txt")));
    }
}

namespace {
// A stored zip written byte by byte; an entry with a claimed size records that size in
// the 64-bit extension instead of its real one.
struct StoredEntry {
    QByteArray name, data;
    // The real data is still written in full; only the stored 32-bit sizes change, to 0xffffffff,
    // which sends readers to the extra field.
    std::optional<quint64> claimedSize = {};
};
QByteArray storedZip(const QList<StoredEntry>& entries) {
    // Appends v as the given number of little-endian bytes, the byte order of every zip field.
    auto put = [](QByteArray& b, quint64 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    QByteArray local, central;
    for (const StoredEntry& e : entries) {
        // Each entry's local header offset is how far local has grown so far.
        const quint64 offset = quint64(local.size());
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), uInt(e.data.size())));
        const quint32 size32 = e.claimedSize ? 0xffffffffu : quint32(e.data.size());
        // Local header: signature, version needed 45, flags, method 0 (stored), time and date.
        // Then come the CRC, both sizes, the name length and an empty extra field, followed by the
        // name and the uncompressed data.
        put(local, 0x04034b50, 4), put(local, 45, 2), put(local, 0, 2), put(local, 0, 2), put(local, 0, 2);
        put(local, 0x21, 2), put(local, crc, 4), put(local, size32, 4), put(local, size32, 4);
        put(local, quint64(e.name.size()), 2), put(local, 0, 2);
        local += e.name + e.data;
        // Central directory entry: version made by, with high byte 3 for a Unix host, then the
        // same fields as the local header. Extra length is 20 for the 64-bit field. Comment, disk
        // and internal attributes are zero, mode 0100644 sits in the high half of the external
        // attributes, and the local header offset comes last.
        put(central, 0x02014b50, 4), put(central, (3 << 8) | 45, 2), put(central, 45, 2), put(central, 0, 2);
        put(central, 0, 2), put(central, 0, 2), put(central, 0x21, 2), put(central, crc, 4);
        put(central, size32, 4), put(central, size32, 4), put(central, quint64(e.name.size()), 2);
        put(central, e.claimedSize ? 20 : 0, 2), put(central, 0, 2), put(central, 0, 2), put(central, 0, 2);
        put(central, quint64(0100644) << 16, 4), put(central, offset, 4);
        central += e.name;
        if (e.claimedSize) {
            // Extra field id 1 with 16 bytes of data holds the 64-bit uncompressed and compressed
            // sizes, which stand in for the 0xffffffff values.
            put(central, 1, 2), put(central, 16, 2);
            put(central, *e.claimedSize, 8), put(central, *e.claimedSize, 8);
        }
    }
    QByteArray end;
    // End of central directory: signature, both disk numbers zero, and the entry count twice. Then
    // the directory's size and its offset, which equals local.size() because the directory follows
    // all local records, and no comment.
    put(end, 0x06054b50, 4), put(end, 0, 2), put(end, 0, 2);
    put(end, quint64(entries.size()), 2), put(end, quint64(entries.size()), 2);
    put(end, quint64(central.size()), 4), put(end, quint64(local.size()), 4), put(end, 0, 2);
    return local + central + end;
}
} // namespace

TEST_F(ZipToolTest, HugeClaimedSizesAreDamageNotAnOverflowingTotal) {
    const QString archive = path(QStringLiteral("huge.zip"));
    // The first claimed size is the largest qint64; the second lies beyond it and would be
    // negative if read as a qint64.
    makeFile(archive, storedZip({{"one.bin", "abc", 0x7fffffffffffffffULL},
                                 {"two.bin", "def", 0xfffffffffffffff0ULL},
                                 {"fine.txt", "fine"}}));
    ZipReader reader;
    ASSERT_TRUE(reader.open(archive));
    QList<qint64> sizes;
    for (const auto& e : reader.entries())
        sizes << e.size;
    // The reader caps both claims at the largest qint64 instead of letting the second wrap to a
    // negative value.
    EXPECT_EQ(sizes, (QList<qint64>{0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 4}));
    qint64 lastDone = 0, lastTotal = 0;
    const auto result = reader.extractAll(path(QStringLiteral("out")), true, [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
        return true;
    });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failed, (QStringList{"one.bin", "two.bin"}));
    EXPECT_EQ(result.written, 1);
    EXPECT_EQ(readFile(path(QStringLiteral("out/fine.txt"))), "fine");
    // Only fine.txt's four bytes count as done; the damaged entries add nothing.
    EXPECT_EQ(lastDone, 4);
    EXPECT_GE(lastTotal, lastDone) << "the total of the sizes saturates instead of wrapping";
}
