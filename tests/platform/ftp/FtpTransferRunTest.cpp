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

constexpr int kWaitMs = 30000;

class FtpTransferRunTest : public PagewickTest {
  protected:
    bool startServer() {
        if (!server.start()) {
            ADD_FAILURE() << server.errorText().toStdString();
            return false;
        }
        return true;
    }
    QString root() const { return server.root(); }
    QUrl folderUrl(const QString& path = {}) const {
        return NetworkManager::sharedInstance().smartURLForString(server.hostText(path) + "/");
    }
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
        run->setScheduler([](double, std::function<void()> fn) {
            QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
        });
        run->setLocalRoot(documents(),
                          {fnd::Paths::privateFolder(), fnd::Paths::recents(), fnd::Paths::backup()});
        run->onFileFinished = [this](const FtpTransferRun::FileOutcome& o) {
            finished << fnd::FileOps::lastPathComponent(o.localPath);
            statuses << o.status;
        };
        run->onFinished = [this](const QString& status) { outcome = status; };
        return run;
    }
    bool waitForEnd() {
        return QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs);
    }
    QStringList serverTree() const { return tree(root()); }
    QStringList stagingLeftovers() const {
        return tree(documents()).filter(QRegularExpression("\\.pagewick-"));
    }

    PyFtpServer server;
    QStringList finished;
    QStringList statuses;
    std::optional<QString> outcome;
};

} // namespace

TEST_F(FtpTransferRunTest, MirrorsFoldersDepthFirstAndKeepsServerNamesInside) {
    ASSERT_TRUE(startServer());
    makeFile(root() + "/docs/a.pdf", QByteArray("A"));
    makeFile(root() + "/docs/c.txt", QByteArray("C"));
    makeFile(root() + "/docs/sub/b.pdf", QByteArray("B"));
    makeFile(root() + "/docs/sub/deeper/d.txt", QByteArray("D"));
    makeFile(root() + "/docs/.hidden", QByteArray("H"));
    makeFile(root() + "/docs/back\\slash.txt", QByteArray("X"));
    makeFile(root() + "/docs/ctl\x01name.txt", QByteArray("X"));
    ASSERT_TRUE(QFile::link(root() + "/docs", root() + "/docs/sub/loop"));
    makeFile(root() + "/top.txt", QByteArray("new top"));
    makeFile(documents() + "/top.txt", QByteArray("old top, longer"));

    auto run = makeRun();
    run->download({item("top.txt", FtpEntryTypeFile), item("docs", FtpEntryTypeFolder)});
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(*outcome, "");
    EXPECT_EQ(finished, QStringList({"top.txt", "a.pdf", "c.txt", "b.pdf", "d.txt"}))
        << "selection order, then each folder's files in scan order";
    EXPECT_EQ(statuses, QStringList(5, QString()));
    EXPECT_EQ(readFile(documents() + "/top.txt"), "new top");
    EXPECT_EQ(tree(documents() + "/docs"),
              QStringList({"a.pdf", "c.txt", "sub/", "sub/b.pdf", "sub/deeper/", "sub/deeper/d.txt"}))
        << "no hidden file, no link followed, no unsafe name";
    EXPECT_TRUE(run->skippedNames().contains("loop"));
    EXPECT_TRUE(run->skippedNames().contains("back\\slash.txt"));
    EXPECT_TRUE(stagingLeftovers().isEmpty());

    // A second run on the same object fetches everything again.
    QFile::remove(documents() + "/docs/sub/b.pdf");
    finished.clear();
    statuses.clear();
    outcome.reset();
    run->download({item("docs", FtpEntryTypeFolder)});
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(finished.size(), 4);
    EXPECT_EQ(readFile(documents() + "/docs/sub/b.pdf"), "B");
}

TEST_F(FtpTransferRunTest, LocalPathsStayInsideTheLibraryAndOutOfItsSpecialFolders) {
    const QStringList keptOut = {fnd::Paths::privateFolder(), fnd::Paths::recents()};
    QDir().mkpath(fnd::Paths::privateFolder());
    const struct {
        QStringList segments;
        bool allowed;
    } cases[] = {
        {{"a.pdf"}, true},    {{"docs", "b.pdf"}, true},  {{".."}, false},
        {{"a", ".."}, false}, {{"a/b"}, false},           {{"a\\b"}, false},
        {{"a\nb"}, false},    {{QString()}, false},       {{".Private"}, false},
        {{"Recents"}, false}, {{".Private", "x"}, false},
    };
    for (const auto& c : cases) {
        const QString path = FtpTransferRun::localPathFor(documents(), c.segments, keptOut);
        EXPECT_EQ(!path.isEmpty(), c.allowed) << c.segments.join('|').toStdString();
        if (!path.isEmpty()) {
            EXPECT_TRUE(fnd::FileOps::isStrictlyInside(documents(), path));
        }
    }
    // A local link planted in the library leads nowhere outside it.
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), documents() + "/planted"));
    EXPECT_TRUE(FtpTransferRun::localPathFor(documents(), {"planted", "x.pdf"}, keptOut).isEmpty());
}

TEST_F(FtpTransferRunTest, AFailedDownloadKeepsTheOldFileAndLeavesNoPartialFile) {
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
    EXPECT_EQ(statuses[0], FtpTransferRun::StreamOpenError);
    EXPECT_FALSE(statuses[1].isEmpty()) << "an early end is a failure";
    EXPECT_EQ(readFile(documents() + "/big.bin"), "the user's own copy");
    EXPECT_EQ(readFile(documents() + "/gone.pdf"), "kept too");
    EXPECT_TRUE(stagingLeftovers().isEmpty());
}

TEST_F(FtpTransferRunTest, RemovalEmptiesFoldersWithoutClimbingOrFollowingLinks) {
    server.quirks.dotEntries = true;
    server.quirks.refuse = {"stuck"};
    ASSERT_TRUE(startServer());
    // The selected folder: files, hidden files, nested folders, a link out of it.
    makeFile(root() + "/sel/f1.txt", QByteArray("1"));
    makeFile(root() + "/sel/.h", QByteArray("h"));
    makeFile(root() + "/sel/sub/f2.txt", QByteArray("2"));
    makeFile(root() + "/sel/sub/sub2/f3.txt", QByteArray("3"));
    makeFile(root() + "/outside/keep.txt", QByteArray("k"));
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
    EXPECT_EQ(serverTree(),
              QStringList({"a", "outside/", "outside/keep.txt", "sibling.txt", "two/", "two/stuck/"}))
        << "the link went, its target stayed; the refused folder and its parent stay";

    // Every listing and removal stayed inside the selected folders.
    const QStringList commands = server.commands();
    for (const QString& line : commands.filter(QRegularExpression("^(LIST|DELE|RMD|CWD)"))) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.contains("..")) << "never climbs";
        EXPECT_FALSE(line.contains("outside")) << "never follows the link";
    }
    EXPECT_TRUE(commands.contains("DELE a#b.pdf"));
    EXPECT_FALSE(commands.contains("DELE a"));
}

TEST_F(FtpTransferRunTest, UploadsEachFileByItselfFromAPrivateCopy) {
    server.quirks.refuse = {"refused.txt"};
    ASSERT_TRUE(startServer());
    QDir(root()).mkpath("in");
    const QString one = makeFile(documents() + "/one two#.pdf", QByteArray(100000, 'o'));
    const QString vanishing = makeFile(documents() + "/vanishing.txt", QByteArray("v"));
    const QString refused = makeFile(documents() + "/refused.txt", QByteArray("r"));
    const QString empty = makeFile(documents() + "/empty.txt", QByteArray());
    const QString three = makeFile(documents() + "/three.bin", QByteArray(70000, 't'));
    makeFile(root() + "/in/three.bin", QByteArray(70000, 'x')); // replaced, same size

    FtpUploadRun run(FtpCredentials{PyFtpServer::userName, PyFtpServer::password});
    QList<QString> results;
    QList<double> fractions;
    bool finishedAll = false;
    run.onFileStarted = [&](int index, const QString&) {
        if (index == 0)
            QFile::remove(vanishing); // gone before its turn
    };
    run.onProgress = [&](qint64 sent, qint64 size) {
        fractions << (size > 0 ? double(sent) / double(size) : 0);
    };
    run.onFileFinished = [&](int, const QString& status) { results << status; };
    run.onFinished = [&] { finishedAll = true; };
    run.start({one, vanishing, refused, empty, three}, folderUrl("in"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finishedAll; }, kWaitMs));
    ASSERT_EQ(results.size(), 5);
    EXPECT_EQ(results[0], "");
    EXPECT_EQ(results[1], FtpUploadRun::FileReadError);
    EXPECT_FALSE(results[2].isEmpty()) << "refused by the server";
    EXPECT_EQ(results[3], "");
    EXPECT_EQ(results[4], "");
    EXPECT_EQ(readFile(root() + "/in/one two#.pdf"), QByteArray(100000, 'o'));
    EXPECT_TRUE(QFileInfo::exists(root() + "/in/empty.txt"));
    EXPECT_EQ(readFile(root() + "/in/three.bin"), QByteArray(70000, 't'));
    EXPECT_FALSE(QFileInfo::exists(root() + "/in/refused.txt"));
    EXPECT_FALSE(QFileInfo::exists(root() + "/in/one two"));
    for (double f : fractions)
        EXPECT_TRUE(f >= 0 && f <= 1);
    EXPECT_EQ(fractions.last(), 1.0);
    EXPECT_TRUE(tree(NetworkManager::uploadCopyFolder()).isEmpty()) << "every copy removed";
}
