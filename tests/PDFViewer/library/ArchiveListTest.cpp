/*
 * Drives the library list's archive features through the test harness: unzipping beside the
 * archive under a free name, reporting damaged zip and RAR archives, zipping a selection under a
 * chosen name, and packing a folder for mail. The helpers build inputs at the byte level (stored
 * zips, RAR v4 files, links and pipes). They read results back through the unzip tool's listing
 * and the harness's file tree. Unzip, unrar and mail zipping are deferred: a call shows the busy
 * panel over the list, and only TestClock::runPending does the writing, which
 * expectBusyOverListThenRun checks in that order. The tests also show that the user's own files
 * are left as they were.
 */
#include "archive/ZipTool.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "library/MTViewController.h"
#include "shared/AddNewFolderViewController.h"
#include "support/AppHarness.h"
#include "support/DisplayProbe.h"
#include "support/LibraryListTest.h"
#include "support/RarV4Writer.h"
#include "ui/NavigationController.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <sys/stat.h>

#include <minizip/zip.h>

using fnd::FileOps;
using fnd::Paths;

namespace {
// Entry names as Info-ZIP's `unzip -l` reads them, sorted; empty when it cannot read the archive.
QStringList unzipListing(const QString& archive) {
    // The wait is capped at thirty seconds, and a nonzero exit, as for a damaged archive, gives an
    // empty list.
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-l"), archive});
    p.waitForFinished(30000);
    if (p.exitCode() != 0)
        return {};
    QStringList names;
    int dashes = 0;
    static const QRegularExpression row(QStringLiteral("^\\s*\\d+\\s+\\S+\\s+\\S+\\s+(.+)$"));
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("---"))) {
            ++dashes;
            continue;
        }
        // Only rows between the first and second dashed lines are entries, which skips the header
        // and the totals line; the pattern passes over the size, date and time columns so a name
        // with spaces is kept whole.
        if (const auto m = row.match(line); dashes == 1 && m.hasMatch())
            names << m.captured(1);
    }
    names.sort();
    return names;
}

// Stored entries, so that a test can spoil one entry's bytes in place.
void writeStoredZip(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries) {
    // Method 0 and level 0 in the call below store each entry uncompressed, so its bytes appear
    // verbatim in the file and a byte replace spoils the data while the stored checksum stays as
    // it was.
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(
            zipOpenNewFileInZip64(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0),
            ZIP_OK);
        zipWriteInFileInZip(zf, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
}

// A list whose mail hand-over keeps the archive, so a test can look at it.
class MailingList : public MTViewController {
  public:
    // Every path given to mailTempZipFile, in order; the override only records it, so no mail is
    // composed and the archive stays on disk.
    QStringList handedOver;
    void mailTempZipFile(const QString& archivePath) override { handedOver << archivePath; }
};

class ArchiveListTest : public LibraryListTest {
  protected:
    QString at(const QString& relative) const { return docs + QLatin1Char('/') + relative; }
    // Mailed archives are expected under this folder, outside the library.
    static QString mailRoot() { return Paths::tmp() + QStringLiteral("/Mail"); }

    // The work waits for one turn of the run loop under the busy panel, which then goes.
    void expectBusyOverListThenRun(const QString& title) {
        // Order matters: the panel must be up, titled and hosted by this list's view before
        // runPending lets the deferred work run, and gone after it.
        ASSERT_TRUE(DisplayProbe::busyPanelShowing());
        EXPECT_EQ(DisplayProbe::busyPanelTitle(), title);
        EXPECT_EQ(widgets::ActivityPanel::showingPanel()->hostView(), list().view());
        TestClock::runPending();
        EXPECT_FALSE(DisplayProbe::busyPanelShowing()) << title.toStdString();
    }
    // What the prompt does around makingZipfile: it holds the panel while the list writes,
    // and nothing the list does leaves a panel of its own behind.
    void zipAsPrompt(const QStringList& selection, const QString& name) {
        // The list reads the selection from the delegate as names relative to its own folder.
        delegate->arrCopyPathWithName = selection;
        DisplayHold busy = delegate->holdActivityIndicator(list().view(), QStringLiteral("Creating Zip"));
        // makingZipfile writes in this call, so the archive and any alert already exist when
        // zipAsPrompt returns.
        list().makingZipfile(name);
        busy.release();
        EXPECT_FALSE(DisplayProbe::busyPanelShowing()) << name.toStdString();
    }
    static QString alertMessage() {
        // Empty when no alert is up, so a case expecting no alert can compare against an empty
        // message.
        auto* alert = UiDriver::alert();
        return alert ? alert->message() : QString();
    }
    void makeSelectionTree() {
        makeFile(at("a.pdf"), QByteArray("%PDF-1.4 tiny"));
        // An int argument makes a file of that many bytes.
        makeFile(at("Photos/one.jpg"), 3000);
        makeFile(at("Photos/trip/two.jpg"), QByteArray("two"));
        // Neither this empty folder nor trip/ appears in the expected listings below, so folders
        // are not stored as entries of their own.
        makeFolder(at("Photos/empty"));
        // remoteTarget refuses this name at the root, but here it is an ordinary user folder and
        // must still be packed.
        makeFile(at("Archivequillmoss/mine.txt"), QByteArray("user data"));
    }
};
} // namespace

TEST_F(ArchiveListTest, UnzipsBesideTheArchiveUnderTheFirstFreeName) {
    makeFile(at("Photos/one.jpg"), QByteArray("one"));
    makeFile(at("Photos/trip/two.jpg"), QByteArray("two"));
    // Photos itself stays, so the first unzip takes Photos 1 and the second takes Photos 2.
    ASSERT_TRUE(arc::ZipTool::zipItems(docs, {QStringLiteral("Photos")}, at("Photos.zip")).ok);

    list().getAlltheFilesAndFolderFromDirectory();
    for (const QString& folder : {QStringLiteral("Photos 1"), QStringLiteral("Photos 2")}) {
        // The row's question, answered with Yes on the alert itself.
        const int row = int(rowNames(1).indexOf(QStringLiteral("Photos.zip")));
        ASSERT_GE(row, 0);
        UiDriver::tapRow(*list().table(), {1, row});
        ASSERT_NE(UiDriver::alert(), nullptr);
        EXPECT_EQ(UiDriver::alert()->title(), QStringLiteral("Unarchive"));
        // Button 1 is Yes; the alert goes at once, but the folder must not appear until the busy
        // panel has had its turn.
        ASSERT_TRUE(UiDriver::tapAlert(1));
        EXPECT_EQ(UiDriver::alert(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(at(folder))) << "nothing happens before the panel was drawn";
        expectBusyOverListThenRun(QStringLiteral("Expanding Zip"));
        EXPECT_EQ(tree(at(folder)), (QStringList{"one.jpg", "trip/", "trip/two.jpg"}));
        EXPECT_TRUE(rowNames(0).contains(folder)) << "the listing is read again";
        EXPECT_EQ(UiDriver::alert(), nullptr);
    }
    EXPECT_EQ(tree(at("Photos")), (QStringList{"one.jpg", "trip/", "trip/two.jpg"}));
}

TEST_F(ArchiveListTest, DamagedZipIsReportedAndLosesNothing) {
    makeFile(at("x/keep.txt"), QByteArray("mine"));
    // A folder named x already exists, so this archive's target is x 1, and x must keep only
    // keep.txt.
    makeFile(at("x.zip"), QByteArray("PK\x03\x04 but nothing more of an archive"));
    writeStoredZip(at("whole.zip"), {{"a.txt", "aaaa"}, {"b.txt", "bbbb"}});
    QByteArray whole = readFile(at("whole.zip"));
    // The cut copy must be taken before the replace below, because QByteArray::replace changes
    // whole in place.
    makeFile(at("cut.zip"), whole.left(whole.size() / 2));
    // An entry whose bytes no longer match its checksum; alone, and beside a sound sibling.
    makeFile(at("mixed.zip"), whole.replace("bbbb", "bxbb"));
    writeStoredZip(at("lone.zip"), {{"b.txt", "bbbb"}});
    // readFile returns before makeFile writes, so lone.zip is rewritten with its own spoiled
    // bytes.
    makeFile(at("lone.zip"), readFile(at("lone.zip")).replace("bbbb", "bxbb"));

    struct Case {
        QString archive, folder;
        QStringList folderAfter; // empty: no folder is left
    };
    // An archive that cannot be opened, or whose only entry fails, leaves no folder; mixed.zip
    // keeps the one entry that passed.
    for (const Case& c : {Case{"x.zip", "x 1", {}}, Case{"cut.zip", "cut", {}}, Case{"lone.zip", "lone", {}},
                          Case{"mixed.zip", "mixed", {"a.txt"}}}) {
        SCOPED_TRACE(c.archive.toStdString());
        const QByteArray archiveBytes = readFile(at(c.archive));
        list().setArchiveToUnpack(at(c.archive));
        list().UnZipBtnClicked();
        expectBusyOverListThenRun(QStringLiteral("Expanding Zip"));

        EXPECT_FALSE(alertMessage().isEmpty()) << "the failure is told";
        UiDriver::tapAlert(0);
        if (c.folderAfter.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(at(c.folder)));
        } else {
            EXPECT_EQ(tree(at(c.folder)), c.folderAfter);
        }
        EXPECT_EQ(readFile(at(c.archive)), archiveBytes);
    }
    EXPECT_EQ(tree(at("x")), QStringList{"keep.txt"});
}

TEST_F(ArchiveListTest, ExtractsRarAndCbrArchivesIntoANewFolder) {
    // A Report folder already stands, so Report.rar goes into Report 1 and Report must keep only
    // old.txt.
    makeFile(at("Report/old.txt"), QByteArray("older"));
    {
        RarV4Writer w(at("Report.rar"));
        w.addFolder("docs");
        w.addFile("docs/a.txt", "alpha");
        w.addFile("docs/deep/b.txt", "beta");
        // The entry added with true is not extracted, though its folder is; empty.txt and
        // ../escape.txt are also absent from the expected tree.
        w.addFile("secret/s.txt", "hidden", true);
        w.addFile("empty.txt", "");
        // An entry climbing out with .. must land nowhere: not in the new folder, the documents
        // root or above it, as checked after the loop.
        w.addFile("../escape.txt", "out");
        ASSERT_TRUE(w.finish());
    }
    {
        RarV4Writer w(at("comic.cbr"));
        w.addFile("page1.jpg", "p1");
        w.addFile("page2.jpg", "p2");
        ASSERT_TRUE(w.finish());
    }

    struct Case {
        QString archive, folder;
        QStringList contents;
    };
    for (const Case& c :
         {Case{"Report.rar", "Report 1", {"docs/", "docs/a.txt", "docs/deep/", "docs/deep/b.txt", "secret/"}},
          Case{"comic.cbr", "comic", {"page1.jpg", "page2.jpg"}}}) {
        SCOPED_TRACE(c.archive.toStdString());
        list().setArchiveToUnpack(at(c.archive));
        list().decompressRarFile(list().archiveToUnpack());
        // The busy title carries the archive's own file name.
        expectBusyOverListThenRun(QStringLiteral("Unarchiving ") + c.archive);
        EXPECT_EQ(tree(at(c.folder)), c.contents);
        EXPECT_TRUE(rowNames(0).contains(c.folder));
        EXPECT_EQ(UiDriver::alert(), nullptr) << alertMessage().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(at("docs"))) << "nothing lands beside the destination";
    EXPECT_FALSE(QFileInfo::exists(at("escape.txt")));
    EXPECT_FALSE(QFileInfo::exists(docs + "/../escape.txt"));
    EXPECT_EQ(tree(at("Report")), QStringList{"old.txt"});
}

TEST_F(ArchiveListTest, UnreadableRarLeavesAnEmptyFolderAndSaysWhy) {
    // rar5Archive's bytes and a zip under a .cbr name are both archives this reader refuses.
    makeFile(at("new.rar"), rar5Archive());
    makeFile(at("page.jpg"), QByteArray("jpeg"));
    // A zip archive renamed as a comic book.
    ASSERT_TRUE(arc::ZipTool::zipItems(docs, {QStringLiteral("page.jpg")}, at("zipped.cbr")).ok);

    for (const QString& archive : {QStringLiteral("new.rar"), QStringLiteral("zipped.cbr")}) {
        SCOPED_TRACE(archive.toStdString());
        list().decompressRarFile(at(archive));
        expectBusyOverListThenRun(QStringLiteral("Unarchiving ") + archive);
        // The folder is named after the archive without its extension and stays, empty, after the
        // failure.
        const QString folder = at(FileOps::deletingPathExtension(archive));
        EXPECT_TRUE(FileOps::isDirectory(folder));
        EXPECT_EQ(tree(folder), QStringList());
        EXPECT_EQ(alertMessage(),
                  QStringLiteral("\"%1\" is not a RAR archive that can be read.").arg(archive));
        UiDriver::tapAlert(0);
    }
}

TEST_F(ArchiveListTest, ZipsTheSelectionWithTheExpectedLayout) {
    makeSelectionTree();
    const QStringList userTree = tree(docs);
    struct Case {
        QStringList selection;
        QString name;
        QStringList entries;
    };
    // A lone file is stored under its name, a lone folder has its contents at the top level, and
    // several items each keep their own name as a prefix; the lone Archivequillmoss case gets the
    // same layout as any lone folder.
    const QList<Case> cases = {
        {{"a.pdf"}, "Doc", {"a.pdf"}},
        {{"Photos"}, "Photos", {"one.jpg", "trip/two.jpg"}},
        {{"a.pdf", "Photos", "Archivequillmoss"},
         "Both",
         {"Archivequillmoss/mine.txt", "Photos/one.jpg", "Photos/trip/two.jpg", "a.pdf"}},
        {{"Archivequillmoss"}, "Mine", {"mine.txt"}},
    };
    QStringList made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        zipAsPrompt(c.selection, c.name);
        const QString archive = c.name + ".zip";
        made << archive;
        EXPECT_EQ(unzipListing(at(archive)), c.entries);
        // The new archive is listed as a file, in section 1.
        EXPECT_TRUE(rowNames(1).contains(archive));
        EXPECT_EQ(UiDriver::alert(), nullptr) << alertMessage().toStdString();
    }
    // Nothing was copied, moved or removed on the way.
    QStringList expected = userTree + made;
    // The library after the four zips is the tree before plus the four archives, sorted to match
    // tree's order.
    expected.sort();
    EXPECT_EQ(tree(docs), expected);
}

TEST_F(ArchiveListTest, ZipRefusesWhatItCannotDoWithoutTouchingAnything) {
    makeSelectionTree();
    makeFile(at("Doc.zip"), QByteArray("the user's own"));
    const QStringList before = tree(docs);
    // ../Up would name a file in the parent of the documents folder, so that tree is compared as
    // well.
    const QStringList parentBefore = tree(docs + "/..");

    struct Case {
        QStringList selection;
        QString name;
        QString message; // empty: no alert
    };
    // An empty selection ends quietly with no alert, a slash anywhere in the name gets the slash
    // message, and an existing Doc.zip is never overwritten.
    for (const Case& c :
         {Case{{}, "Nothing", {}},
          Case{{"a.pdf"}, "../Up", "Please make sure the file name does not contain slashes \"/\"."},
          Case{{"a.pdf"}, "Photos/Inner", "Please make sure the file name does not contain slashes \"/\"."},
          Case{{"a.pdf"}, "Doc", "An item named \"Doc.zip\" already exists."}}) {
        SCOPED_TRACE(c.name.toStdString());
        zipAsPrompt(c.selection, c.name);
        EXPECT_EQ(alertMessage(), c.message);
        UiDriver::tapAlert(0);
        EXPECT_EQ(tree(docs), before);
    }
    EXPECT_EQ(tree(docs + "/.."), parentBefore);
    EXPECT_EQ(readFile(at("Doc.zip")), QByteArray("the user's own"));
}

TEST_F(ArchiveListTest, ZipOfOnlyLinksAndPipesSaysSoAndLeftOutItemsAreListed) {
    makeFile(at("Box/real.txt"), QByteArray("real"));
    // Box holds a regular file, a symlink to it and a named pipe; Hollow holds only an empty
    // folder and a pipe, so nothing in it can be packed.
    QFile::link(at("Box/real.txt"), at("Box/link.txt"));
    ASSERT_EQ(mkfifo(QFile::encodeName(at("Box/pipe")).constData(), 0600), 0);
    makeFolder(at("Hollow/empty"));
    ASSERT_EQ(mkfifo(QFile::encodeName(at("Hollow/pipe")).constData(), 0600), 0);

    // Nothing that can be packed: no archive, and the reason.
    zipAsPrompt({"Hollow"}, "Hollow");
    EXPECT_TRUE(alertMessage().contains("nothing to pack")) << alertMessage().toStdString();
    UiDriver::tapAlert(0);
    EXPECT_FALSE(QFileInfo::exists(at("Hollow.zip")));

    // Made, with what was left out named.
    zipAsPrompt({"Box"}, "Box");
    // Only the regular file is packed; the alert names the skipped link and pipe but not the
    // packed file.
    EXPECT_EQ(unzipListing(at("Box.zip")), QStringList{"real.txt"});
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), fnd::Localized::string("zip_skipped_title"));
    EXPECT_TRUE(alertMessage().contains("link.txt"));
    EXPECT_TRUE(alertMessage().contains("pipe"));
    EXPECT_FALSE(alertMessage().contains("real.txt"));
    UiDriver::tapAlert(0);
}

TEST_F(ArchiveListTest, AFailedMailedFolderZipClearsTheMailFlag) {
    makeFolder(at("Hollow/empty"));
    // Hollow has only an empty folder, so the zip for mail fails with nothing to pack.
    list().setSelection({"Hollow"});
    list().startMailingFolder("Hollow");
    list().ZipbtnClicked();
    expectBusyOverListThenRun(QStringLiteral("Creating Zip"));
    EXPECT_FALSE(list().isMailingFolder()) << "a failed archive gives the mail up";
    EXPECT_TRUE(list().tempZipPath().isEmpty());
    EXPECT_TRUE(alertMessage().contains("nothing to pack")) << alertMessage().toStdString();
    UiDriver::tapAlert(0);

    // A selection gone before the zip: the flag goes too.
    list().setSelection({});
    // With an empty selection the zip button gives the mail up at once, with no run of the clock.
    list().startMailingFolder(list().mailFolderName());
    list().ZipbtnClicked();
    EXPECT_FALSE(list().isMailingFolder());

    // The next edit-bar zip asks for a name, as any zip does.
    makeFile(at("a.pdf"), QByteArray("%PDF"));
    // Once the flag is gone, ZipbtnClicked takes the ordinary path and shows the name prompt.
    MTViewController& origin = list();
    origin.setSelection({"a.pdf"});
    origin.ZipbtnClicked();
    EXPECT_EQ(nav().topViewController(), origin.namePrompt());
}

TEST_F(ArchiveListTest, ZipButtonAsksForTheNameOnlyWithASelection) {
    makeSelectionTree();
    // With nothing selected the list itself stays on top.
    list().ZipbtnClicked();
    EXPECT_EQ(nav().topViewController(), &list()) << "nothing selected: no prompt";

    MTViewController& origin = list();
    origin.setSelection({"a.pdf", "Photos"});
    origin.ZipbtnClicked();
    EXPECT_EQ(nav().topViewController(), origin.namePrompt());
    // The prompt is set up through the delegate: FolderType 6, the selected names, and the list's
    // own folder as docPath.
    EXPECT_EQ(delegate->FolderType, 6);
    EXPECT_EQ(delegate->arrCopyPathWithName, (QStringList{"a.pdf", "Photos"}));
    EXPECT_EQ(origin.namePrompt()->docPath, docs);
}

TEST_F(ArchiveListTest, MailedFolderIsPackedPrivatelyByThePostingListOnly) {
    // Three lists on the stack, each folder holding a "Photos" folder and a user's "Photos.zip".
    const QStringList folders = {docs, at("A"), at("A/B")};
    // Each list's folder has both a Photos folder and a user file named Photos.zip, so an archive
    // written beside the source would clash in any of them.
    for (const QString& folder : folders) {
        makeFile(folder + "/Photos/one.jpg", QByteArray("one"));
        makeFile(folder + "/Photos/trip/two.jpg", QByteArray("two"));
        makeFile(folder + "/Photos.zip", QByteArray("the user's own"));
    }
    // Only the top list is a MailingList; the root and middle lists are plain and must not act on
    // the zip.
    auto middle = std::make_unique<MTViewController>();
    middle->setCurrentPath(at("A"));
    nav().pushViewController(std::move(middle), true);
    auto top = std::make_unique<MailingList>();
    top->setCurrentPath(at("A/B"));
    MailingList& mailer = *top;
    nav().pushViewController(std::move(top), true);
    TestClock::advance(1);
    const QStringList before = tree(docs);

    mailer.setSelection({"Photos"});
    mailer.startMailingFolder("Photos");
    mailer.ZipbtnClicked();
    EXPECT_TRUE(
        UiDriver::screenshot(*delegate->window, QDir::currentPath() + "/screenshots/archive-busy-zip.png"));
    expectBusyOverListThenRun(QStringLiteral("Creating Zip"));

    // Exactly one hand-over, of an archive named after the folder but built outside the library.
    ASSERT_EQ(mailer.handedOver.size(), 1);
    const QString archive = mailer.handedOver.first();
    EXPECT_EQ(FileOps::lastPathComponent(archive), QStringLiteral("Photos.zip"));
    EXPECT_FALSE(FileOps::isInside(docs, archive)) << "built outside the library";
    EXPECT_EQ(unzipListing(archive), (QStringList{"one.jpg", "trip/two.jpg"}));
    // Two entries in the mail root: one private folder and the archive inside it.
    EXPECT_EQ(tree(mailRoot()).size(), 2) << "one private folder with one archive";
    EXPECT_EQ(tree(docs), before) << "no list wrote or removed anything in the library";
    for (const QString& folder : folders) {
        EXPECT_EQ(readFile(folder + "/Photos.zip"), QByteArray("the user's own"));
    }

    // The end of the mail removes the archive with its private folder, and only that.
    mailer.deleteTempfile();
    EXPECT_EQ(tree(mailRoot()), QStringList());
    EXPECT_TRUE(mailer.tempZipPath().isEmpty());
    mailer.giveUpMailArchive();

    // The plain list, with nothing to compose the mail, gives the mail up and keeps nothing.
    nav().popToRootViewControllerAnimated(false);
    // The root list is a plain MTViewController without the recording override; the test expects
    // the mail flag cleared, the mail root empty and no alert.
    list().setSelection({"Photos"});
    list().startMailingFolder("Photos");
    list().ZipbtnClicked();
    expectBusyOverListThenRun(QStringLiteral("Creating Zip"));
    EXPECT_FALSE(list().isMailingFolder());
    EXPECT_EQ(tree(mailRoot()), QStringList());
    EXPECT_EQ(UiDriver::alert(), nullptr);
}
