/*
 * Exercises FtpTransferRun downloads and removals and FtpUploadRun uploads against the local test
 * server, including servers set up with quirks: extra listing lines, links shown as folders,
 * dropped or broken connections and refused names. makeRun builds a run whose scheduler posts each
 * step to the Qt event loop with no delay and whose local root is documents(), with the private,
 * recents and backup folders kept out. Its per-file and final callbacks fill the fixture's
 * finished, statuses, outcome and summary. A test starts a run, waits in waitForEnd, then compares
 * the local tree, the server tree and the server's recorded commands. restart clears that state so
 * one run object can be reused, and HostileCase tables put one server per case through the same
 * checks.
 */
#include "ftp/FtpTransferRun.h"
#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include "ftp/FtpUploadRun.h"
#include "ftp/NetworkManager.h"
#include "support/PagewickTest.h"
#include "support/PyFtpServer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace ftp;

namespace {

// 30 s, longer than the stream tests' bound, since one run here chains many transfers.
constexpr int kWaitMs = 30000;

class FtpTransferRunTest : public PagewickTest {
  protected:
    // ADD_FAILURE records the server's error text and false lets the caller's ASSERT end the test.
    // Tests set quirks before calling this.
    bool startServer() {
        if (!server.start()) {
            ADD_FAILURE() << server.errorText().toStdString();
            return false;
        }
        return true;
    }
    QString root() const { return server.root(); }
    // Always ends in '/'; it is the parent URL passed to urlForEntry.
    QUrl folderUrl(const QString& path = {}) const {
        return NetworkManager::sharedInstance().smartURLForString(server.hostText(path) + "/");
    }
    // Builds a selection entry with name, raw bytes and type; for files the size comes from the
    // server's file on disk. Example: after a 2 << 20 byte big.bin is written, item("big.bin",
    // FtpEntryTypeFile) gets size 2097152.
    FtpTransferItem item(const QString& name, int type, const QString& folder = {}) const {
        FtpEntry entry;
        entry.kCFFTPResourceName = name;
        entry.rawName = name.toUtf8();
        entry.kCFFTPResourceType = type;
        const QString path = folder.isEmpty() ? root() + "/" + name : root() + "/" + folder + "/" + name;
        if (type == FtpEntryTypeFile)
            entry.kCFFTPResourceSize = quint64(QFileInfo(path).size());
        return {entry, NetworkManager::urlForEntry(folderUrl(folder), entry)};
    }
    // A run with no delays between its steps, its files and its outcome recorded.
    std::unique_ptr<FtpTransferRun> makeRun() {
        auto run =
            std::make_unique<FtpTransferRun>(FtpCredentials{PyFtpServer::userName, PyFtpServer::password});
        // Every step is posted to qApp with Qt::QueuedConnection whatever delay is asked for, so
        // steps run on later loop turns in posting order and never inside the caller.
        run->setScheduler([](double, std::function<void()> fn) {
            QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
        });
        // Downloads land under documents(); the three listed folders are kept out of local paths
        // (see the localPathFor test).
        run->setLocalRoot(documents(),
                          {fnd::Paths::privateFolder(), fnd::Paths::recents(), fnd::Paths::backup()});
        run->onFileFinished = [this](const FtpTransferRun::FileOutcome& o) {
            // Only the file name is kept, so expected lists compare plain names.
            finished << fnd::FileOps::lastPathComponent(o.localPath);
            statuses << o.status;
        };
        run->onFinished = [this](const FtpTransferRun::Summary& s) {
            summary = s;
            outcome = s.status;
        };
        return run;
    }
    bool waitForEnd() {
        return QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs);
    }
    // Needed before reusing the run or fixture, since waitForEnd returns as soon as outcome holds
    // any value.
    void restart() {
        finished.clear();
        statuses.clear();
        outcome.reset();
        summary = {};
    }
    QStringList serverTree() const { return tree(root()); }
    // Any path under documents() containing ".pagewick-" counts as a leftover; each test expects
    // none.
    QStringList stagingLeftovers() const {
        return tree(documents()).filter(QRegularExpression("\\.pagewick-"));
    }

    PyFtpServer server;
    QStringList finished;
    QStringList statuses;
    std::optional<QString> outcome;
    FtpTransferRun::Summary summary;
};

} // namespace

TEST_F(FtpTransferRunTest, MirrorsFoldersDepthFirstAndKeepsServerNamesInside) {
    ASSERT_TRUE(startServer());
    makeFile(root() + "/docs/a.pdf", QByteArray("A"));
    makeFile(root() + "/docs/c.txt", QByteArray("C"));
    makeFile(root() + "/docs/sub/b.pdf", QByteArray("B"));
    makeFile(root() + "/docs/sub/deeper/d.txt", QByteArray("D"));
    // A hidden file, a backslash name and a control-character name: none of them may be saved.
    makeFile(root() + "/docs/.hidden", QByteArray("H"));
    makeFile(root() + "/docs/back\\slash.txt", QByteArray("X"));
    makeFile(root() + "/docs/ctl\x01name.txt", QByteArray("X"));
    // docs/sub/loop links back to docs; following it would recurse without end.
    ASSERT_TRUE(QFile::link(root() + "/docs", root() + "/docs/sub/loop"));
    makeFile(root() + "/top.txt", QByteArray("new top"));
    // The local copy is longer than the server's, so the exact "new top" read back shows it was
    // fully replaced.
    makeFile(documents() + "/top.txt", QByteArray("old top, longer"));

    auto run = makeRun();
    run->download({item("top.txt", FtpEntryTypeFile), item("docs", FtpEntryTypeFolder)});
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(*outcome, "");
    EXPECT_EQ(finished, QStringList({"top.txt", "a.pdf", "c.txt", "b.pdf", "d.txt"}))
        << "selection order, then each folder's files in scan order";
    // Five empty statuses: each saved file succeeded.
    EXPECT_EQ(statuses, QStringList(5, QString()));
    EXPECT_EQ(readFile(documents() + "/top.txt"), "new top");
    EXPECT_EQ(tree(documents() + "/docs"),
              QStringList({"a.pdf", "c.txt", "sub/", "sub/b.pdf", "sub/deeper/", "sub/deeper/d.txt"}))
        << "no hidden file, no link followed, no unsafe name";
    // The name with a control character is an unreadable line; the backslash one a file not saved.
    EXPECT_EQ(summary.done, 5);
    // 6 = the 5 saved files plus the backslash name that was not saved; the control-character line
    // shows up in problem instead.
    EXPECT_EQ(summary.total, 6);
    EXPECT_EQ(summary.problem, "A line of a server listing could not be read.");
    EXPECT_TRUE(stagingLeftovers().isEmpty());

    // A second run on the same object fetches everything again.
    QFile::remove(documents() + "/docs/sub/b.pdf");
    restart();
    run->download({item("docs", FtpEntryTypeFolder)});
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(finished.size(), 4);
    EXPECT_EQ(readFile(documents() + "/docs/sub/b.pdf"), "B");
}

TEST_F(FtpTransferRunTest, LocalPathsStayInsideTheLibraryAndOutOfItsSpecialFolders) {
    // Per the table, ".." anywhere, separators or a newline inside a segment, and an empty segment
    // are refused; names of kept-out folders are refused at the top, "Recents" and "recents"
    // alike, but allowed one level down (docs/recents).
    const QStringList keptOut = {fnd::Paths::privateFolder(), fnd::Paths::recents()};
    QDir().mkpath(fnd::Paths::privateFolder());
    const struct {
        QStringList segments;
        bool allowed;
    } cases[] = {
        {{"a.pdf"}, true},           {{"docs", "b.pdf"}, true},  {{".."}, false},
        {{"a", ".."}, false},        {{"a/b"}, false},           {{"a\\b"}, false},
        {{"a\nb"}, false},           {{QString()}, false},       {{".Private"}, false},
        {{"Recents"}, false},        {{".Private", "x"}, false}, {{"recents"}, false},
        {{"docs", "recents"}, true},
    };
    for (const auto& c : cases) {
        const QString path = FtpTransferRun::localPathFor(documents(), c.segments, keptOut);
        EXPECT_EQ(!path.isEmpty(), c.allowed) << c.segments.join('|').toStdString();
        if (!path.isEmpty()) {
            // Every allowed path lies strictly inside documents().
            EXPECT_TRUE(fnd::FileOps::isStrictlyInside(documents(), path));
        }
    }
    // A local link planted in the library leads nowhere outside it.
    QTemporaryDir outside;
    // The segments are plain, but the path would resolve through the planted link to a folder
    // outside the library, so it is refused.
    ASSERT_TRUE(QFile::link(outside.path(), documents() + "/planted"));
    EXPECT_TRUE(FtpTransferRun::localPathFor(documents(), {"planted", "x.pdf"}, keptOut).isEmpty());
}

TEST_F(FtpTransferRunTest, AFailedDownloadKeepsTheOldFileAndLeavesNoPartialFile) {
    // The quirk is set before the server starts.
    server.quirks.dropDuringRead = "big.bin";
    ASSERT_TRUE(startServer());
    makeFile(root() + "/big.bin", QByteArray(2 << 20, 'n'));
    makeFile(documents() + "/big.bin", QByteArray("the user's own copy"));
    makeFile(documents() + "/gone.pdf", QByteArray("kept too"));

    auto run = makeRun();
    // A file the server does not have, then one whose connection drops half-way.
    FtpTransferItem missing = item("gone.pdf", FtpEntryTypeFile);
    run->download({missing, item("big.bin", FtpEntryTypeFile)});
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(statuses.size(), 2);
    // The file the server lacks ends with StreamOpenError; the dropped one with any non-empty
    // status.
    EXPECT_EQ(statuses[0], FtpTransferRun::StreamOpenError);
    EXPECT_FALSE(statuses[1].isEmpty()) << "an early end is a failure";
    // Both local copies keep their old content, and no staging file is left.
    EXPECT_EQ(readFile(documents() + "/big.bin"), "the user's own copy");
    EXPECT_EQ(readFile(documents() + "/gone.pdf"), "kept too");
    EXPECT_TRUE(stagingLeftovers().isEmpty());
}

TEST_F(FtpTransferRunTest, RemovalEmptiesFoldersWithoutClimbingOrFollowingLinks) {
    // The server also lists dot entries and refuses the item named stuck.
    server.quirks.dotEntries = true;
    server.quirks.refuse = {"stuck"};
    ASSERT_TRUE(startServer());
    // The selected folder: files, hidden files, nested folders, a link out of it.
    makeFile(root() + "/sel/f1.txt", QByteArray("1"));
    makeFile(root() + "/sel/.h", QByteArray("h"));
    makeFile(root() + "/sel/sub/f2.txt", QByteArray("2"));
    makeFile(root() + "/sel/sub/sub2/f3.txt", QByteArray("3"));
    makeFile(root() + "/outside/keep.txt", QByteArray("k"));
    // A link inside sel pointing at outside; removal must take the link and leave its target.
    ASSERT_TRUE(QFile::link(root() + "/outside", root() + "/sel/sub/out"));
    // A second folder holding one the server will not remove.
    makeFile(root() + "/two/stuck/x.txt", QByteArray("x"));
    makeFile(root() + "/two/other/y.txt", QByteArray("y"));
    QDir(root()).mkpath("empty");
    // "a#b.pdf" must not address "a".
    makeFile(root() + "/a#b.pdf", QByteArray("ab"));
    makeFile(root() + "/a", QByteArray("a"));
    makeFile(root() + "/sibling.txt", QByteArray("s"));

    auto run = makeRun();
    run->remove({item("empty", FtpEntryTypeFolder), item("sel", FtpEntryTypeFolder),
                 item("two", FtpEntryTypeFolder), item("a#b.pdf", FtpEntryTypeFile)});
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(*outcome, "") << server.commands().join('\n').toStdString();
    // Apart from the unselected a and sibling.txt, only the link's target and the refused stuck
    // with its parent two remain.
    EXPECT_EQ(serverTree(),
              QStringList({"a", "outside/", "outside/keep.txt", "sibling.txt", "two/", "two/stuck/"}))
        << "the link went, its target stayed; the refused folder and its parent stay";

    // Every listing and removal stayed inside the selected folders.
    const QStringList commands = server.commands();
    // Only commands that name a path are checked: LIST, DELE, RMD, CWD.
    for (const QString& line : commands.filter(QRegularExpression("^(LIST|DELE|RMD|CWD)"))) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.contains("..")) << "never climbs";
        EXPECT_FALSE(line.contains("outside")) << "never follows the link";
    }
    // The file was deleted by its full name including '#', and "a" was never named.
    EXPECT_TRUE(commands.contains("DELE a#b.pdf"));
    EXPECT_FALSE(commands.contains("DELE a"));
}

TEST_F(FtpTransferRunTest, UploadsEachFileByItselfStraightFromTheLibrary) {
    server.quirks.refuse = {"refused.txt"};
    server.quirks.breakDuringWrite = "broken.bin";
    ASSERT_TRUE(startServer());
    QDir(root()).mkpath("in");
    // Space and '#' in the name; the server must store the full name, and no "one two" file may
    // come from a cut at '#'.
    const QString one = makeFile(documents() + "/one two#.pdf", QByteArray(100000, 'o'));
    const QString vanishing = makeFile(documents() + "/vanishing.txt", QByteArray("v"));
    const QString refused = makeFile(documents() + "/refused.txt", QByteArray("r"));
    const QString empty = makeFile(documents() + "/empty.txt", QByteArray());
    const QString broken = makeFile(documents() + "/broken.bin", QByteArray(600000, 'b'));
    const QString three = makeFile(documents() + "/three.bin", QByteArray(70000, 't'));
    // Same size, different bytes, so the check below proves the server copy was overwritten.
    makeFile(root() + "/in/three.bin", QByteArray(70000, 'x')); // replaced, same size

    FtpUploadRun run(FtpCredentials{PyFtpServer::userName, PyFtpServer::password});
    QList<QString> results;
    QList<double> fractions;
    bool finishedAll = false;
    // vanishing.txt is removed when the first file starts, so it is unreadable by its turn and
    // ends with FileReadError.
    run.onFileStarted = [&](int index, const QString&) {
        if (index == 0)
            QFile::remove(vanishing); // gone before its turn
    };
    // A zero size maps to 0 rather than dividing; every fraction must lie in [0, 1] and the last
    // be exactly 1.0.
    run.onProgress = [&](qint64 sent, qint64 size) {
        fractions << (size > 0 ? double(sent) / double(size) : 0);
    };
    QStringList reasons;
    run.onFileFinished = [&](int, const QString& status, const QString& reason) {
        results << status;
        reasons << reason;
    };
    run.onFinished = [&] { finishedAll = true; };
    // Files go in this order, so results[i] matches the i-th path.
    run.start({one, vanishing, refused, empty, broken, three}, folderUrl("in"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finishedAll; }, kWaitMs));
    ASSERT_EQ(results.size(), 6);
    EXPECT_EQ(results[0], "");
    EXPECT_EQ(results[1], FtpUploadRun::FileReadError);
    EXPECT_FALSE(results[2].isEmpty()) << "refused by the server";
    EXPECT_EQ(results[3], "");
    EXPECT_FALSE(results[4].isEmpty()) << "broken off mid-file";
    EXPECT_EQ(results[5], "");
    EXPECT_EQ(readFile(root() + "/in/one two#.pdf"), QByteArray(100000, 'o'));
    EXPECT_TRUE(QFileInfo::exists(root() + "/in/empty.txt"));
    EXPECT_EQ(readFile(root() + "/in/three.bin"), QByteArray(70000, 't'))
        << "the file after a broken one arrives whole, with nothing of it";
    EXPECT_FALSE(QFileInfo::exists(root() + "/in/refused.txt"));
    EXPECT_FALSE(QFileInfo::exists(root() + "/in/one two"));
    for (double f : fractions)
        EXPECT_TRUE(f >= 0 && f <= 1);
    EXPECT_EQ(fractions.last(), 1.0);
    EXPECT_TRUE(reasons[1].startsWith("The file could not be read")) << reasons[1].toStdString();
    // The refused file reports the server's reply code in its reason.
    EXPECT_EQ(reasons[2], "The server refused the request (reply 553).");
}

namespace {

// A case of a hostile server: its quirks, its tree below root, and what a run must leave.
struct HostileCase {
    const char* what;
    std::function<void(PyFtpServer::Quirks&)> quirks;
    std::function<void(const QString& root, const QString& library)> setUp;
    QStringList serverTree; // removals: the server's tree afterwards; downloads: unused
    QStringList localTree;  // downloads: Documents/docs afterwards
    // Compared with summary.done and summary.total.
    int done = 0, total = 0;
    QString problem; // what the run's problem says (a part of it); empty: complete
    // Upper bound on LIST commands; a run that kept listing a loop would exceed it.
    int maxLists = 0;
};

// Starts the case's server with its quirks and lays out its tree (and the library's).
::testing::AssertionResult start(PyFtpServer& hostile, const HostileCase& c, const QString& library) {
    if (c.quirks)
        c.quirks(hostile.quirks);
    if (!hostile.start())
        return ::testing::AssertionFailure() << hostile.errorText().toStdString();
    c.setUp(hostile.root(), library);
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(FtpTransferRunTest, FolderDownloadsFromHostileServersEndAndSayWhatIsMissing) {
    // ASSERT_TRUE inside a void lambda only leaves the lambda, so a failed link records a failure
    // and setUp goes on.
    const auto link = [](const QString& target, const QString& at) { ASSERT_TRUE(QFile::link(target, at)); };
    const HostileCase cases[] = {
        {"bad lines among good ones",
         [](PyFtpServer::Quirks& q) {
             // Two extra lines in the /docs listing, one not a listing line and one with a control
             // character in its name: both are counted unreadable, leaving 2 of 2 real files.
             q.extraLines["/docs"] = {"this is not a listing line\r\n",
                                      "-rw-r--r-- 1 u g 3 Mar 14 09:00 bell\x07.txt\r\n"};
         },
         [](const QString& root, const QString&) {
             makeFile(root + "/docs/a.txt", QByteArray("A"));
             makeFile(root + "/docs/b.txt", QByteArray("B"));
         },
         {},
         {"a.txt", "b.txt"},
         2,
         2,
         "2 lines of a server listing could not be read.",
         1},
        {"CR and LF inside names",
         nullptr,
         [](const QString& root, const QString&) {
             // CR and LF inside names make two unreadable lines; only plain.txt counts, 1 of 1.
             makeFile(root + "/docs/a\rb.txt", QByteArray("CR"));
             makeFile(root + "/docs/c\nd.txt", QByteArray("LF"));
             makeFile(root + "/docs/plain.txt", QByteArray("P"));
         },
         {},
         {"plain.txt"},
         1,
         1,
         "2 lines of a server listing could not be read.",
         1},
        {"a folder that lists itself",
         [](PyFtpServer::Quirks& q) { q.linksAsFolders = true; },
         [&](const QString& root, const QString&) {
             // self links back to docs and is listed as a folder; the run reports it as leading
             // back after at most 2 LISTs.
             makeFile(root + "/docs/f.txt", QByteArray("F"));
             link(root + "/docs", root + "/docs/self");
         },
         {},
         {"f.txt"},
         1,
         1,
         "The folder \u201cself\u201d leads back",
         2},
        {"two folders that list each other",
         [](PyFtpServer::Quirks& q) { q.linksAsFolders = true; },
         [&](const QString& root, const QString&) {
             // back inside a/b points to a; a and a/b are fetched once, then the loop is reported,
             // within 4 LISTs.
             makeFile(root + "/docs/a/fa.txt", QByteArray("A"));
             makeFile(root + "/docs/a/b/fb.txt", QByteArray("B"));
             link(root + "/docs/a", root + "/docs/a/b/back");
         },
         {},
         {"a/", "a/b/", "a/b/fb.txt", "a/fa.txt"},
         2,
         2,
         "The folder \u201cback\u201d leads back",
         4},
        {"a folder that lists itself, on a server that names real folders",
         [](PyFtpServer::Quirks& q) {
             // Same layout as the self case, but with resolvePwd the bound drops from 2 LISTs to
             // 1.
             q.linksAsFolders = true;
             q.resolvePwd = true;
         },
         [&](const QString& root, const QString&) {
             makeFile(root + "/docs/f.txt", QByteArray("F"));
             link(root + "/docs", root + "/docs/self");
         },
         {},
         {"f.txt"},
         1,
         1,
         "The folder \u201cself\u201d leads back",
         1},
        {"a server file named like a local folder",
         nullptr,
         [](const QString& root, const QString& library) {
             // The server has a file sub where the library has a folder sub holding keep.txt; the
             // file is not saved over it, so 1 of 2 and keep.txt stays.
             makeFile(root + "/docs/sub", QByteArray("a file on the server"));
             makeFile(root + "/docs/x.txt", QByteArray("X"));
             makeFile(library + "/docs/sub/keep.txt", QByteArray("kept"));
         },
         {},
         {"sub/", "sub/keep.txt", "x.txt"},
         1,
         2,
         "A folder named \u201csub\u201d is in the library",
         1},
        {"the server gone mid-folder",
         [](PyFtpServer::Quirks& q) { q.dropDuringRead = "b.txt"; },
         [](const QString& root, const QString& library) {
             // The connection drops during the 2 MiB b.txt: a.txt is saved, b.txt keeps the older
             // local copy and c.txt is not saved, so 1 of 3.
             makeFile(root + "/docs/a.txt", QByteArray("A"));
             makeFile(root + "/docs/b.txt", QByteArray(2 << 20, 'b'));
             makeFile(root + "/docs/c.txt", QByteArray("C"));
             makeFile(library + "/docs/b.txt", QByteArray("the older b"));
         },
         {},
         {"a.txt", "b.txt"},
         1,
         3,
         "\u201cb.txt\u201d: ",
         1},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the local docs folder so each case starts from what its own setUp lays out.
        QDir(documents() + "/docs").removeRecursively();
        PyFtpServer hostile;
        ASSERT_TRUE(start(hostile, c, documents()));
        FtpEntry docs;
        docs.kCFFTPResourceName = "docs";
        docs.rawName = "docs";
        docs.kCFFTPResourceType = FtpEntryTypeFolder;
        const QUrl top = NetworkManager::sharedInstance().smartURLForString(hostile.hostText() + "/");
        restart();
        auto run = makeRun();
        // Downloads the single folder docs from the server's top.
        run->download({{docs, NetworkManager::urlForEntry(top, docs)}});
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(tree(documents() + "/docs"), c.localTree);
        EXPECT_EQ(summary.done, c.done);
        EXPECT_EQ(summary.total, c.total);
        EXPECT_TRUE(summary.problem.contains(c.problem)) << summary.problem.toStdString();
        EXPECT_LE(hostile.commands().filter(QRegularExpression("^LIST")).size(), c.maxLists);
        EXPECT_TRUE(stagingLeftovers().isEmpty());
    }
    EXPECT_EQ(readFile(documents() + "/docs/b.txt"), "the older b") << "the last case kept the old file";
}

TEST_F(FtpTransferRunTest, RemovalsOnHostileServersTouchNothingOutsideTheSelection) {
    const auto link = [](const QString& target, const QString& at) { ASSERT_TRUE(QFile::link(target, at)); };
    const HostileCase cases[] = {
        {"a selected link goes by its own path",
         nullptr,
         [&](const QString& root, const QString&) {
             // A top-level link lnk to target, which holds a file also named lnk; removing the
             // selected link must leave target and its own lnk.
             makeFile(root + "/target/lnk", QByteArray("same name inside"));
             makeFile(root + "/target/other", QByteArray("o"));
             link(root + "/target", root + "/lnk");
         },
         {"target/", "target/lnk", "target/other"},
         {},
         0,
         0,
         "",
         0},
        {"a link shown as a folder leads out, on a server that names real folders",
         [](PyFtpServer::Quirks& q) {
             // out links to outside; f.txt is removed, out and sel stay, and the problem names out
             // as lying outside.
             q.linksAsFolders = true;
             q.resolvePwd = true;
         },
         [&](const QString& root, const QString&) {
             makeFile(root + "/sel/f.txt", QByteArray("F"));
             makeFile(root + "/outside/keep.txt", QByteArray("K"));
             link(root + "/outside", root + "/sel/out");
         },
         {"outside/", "outside/keep.txt", "sel/", "sel/out/"},
         {},
         0,
         0,
         "The folder \u201cout\u201d lies outside the selected folder",
         2},
        {"a folder that lists itself",
         [](PyFtpServer::Quirks& q) { q.linksAsFolders = true; },
         [&](const QString& root, const QString&) {
             // self links back to sel; f.txt is removed, self stays, within 6 LISTs.
             makeFile(root + "/sel/f.txt", QByteArray("F"));
             link(root + "/sel", root + "/sel/self");
         },
         {"sel/", "sel/self/"},
         {},
         0,
         0,
         "leads back",
         6},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        PyFtpServer hostile;
        ASSERT_TRUE(start(hostile, c, documents()));
        // Only the first case has a top-level lnk; it selects that link as FtpEntryTypeLink, and
        // the others select sel as a folder.
        const bool selectsLink = QFileInfo::exists(hostile.root() + "/lnk");
        FtpEntry entry;
        entry.kCFFTPResourceName = selectsLink ? "lnk" : "sel";
        entry.rawName = entry.kCFFTPResourceName.toUtf8();
        entry.kCFFTPResourceType = selectsLink ? FtpEntryTypeLink : FtpEntryTypeFolder;
        const QUrl top = NetworkManager::sharedInstance().smartURLForString(hostile.hostText() + "/");
        restart();
        auto run = makeRun();
        run->remove({{entry, NetworkManager::urlForEntry(top, entry)}});
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(tree(hostile.root()), c.serverTree) << "links are listed, never walked into";
        EXPECT_TRUE(summary.problem.contains(c.problem)) << summary.problem.toStdString();
        // Only an empty expected problem, the first case, counts as complete.
        EXPECT_EQ(summary.isComplete(), c.problem.isEmpty());
        EXPECT_LE(hostile.commands().filter(QRegularExpression("^LIST")).size(), c.maxLists);
    }
}
