/*
 * Drives the FTP stream, listing and command classes against a local test server that SetUp starts
 * anew for each test, with a 300-byte pub/a.pdf, pub/docs/inner.txt and a non-ASCII pub/été.txt.
 * Each test starts asynchronous work, then spins the Qt event loop with QTest::qWaitFor until a
 * recorded outcome appears, bounded by kWaitMs. EventRecorder collects a stream's events and
 * passes each to a per-test handler that reads, writes, closes or destroys the stream from inside
 * the event. Listing collects a reader's entry batches and its final status. Some tests swap in
 * hand-written QTcpServer peers that go silent. TearDown resets FtpTimeouts so that shortened
 * timeouts end with their test.
 */
#include "ftp/FtpCommand.h"
#include "ftp/FtpListingReader.h"
#include "ftp/FtpReadStream.h"
#include "ftp/FtpTimeouts.h"
#include "ftp/FtpWriteStream.h"
#include "ftp/NetworkManager.h"
#include "support/PagewickTest.h"
#include "support/PyFtpServer.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

using namespace ftp;

namespace {

// Upper bound for every wait in this file; a test that reaches it fails its assertion instead of
// hanging. It sits well above the shortened timeouts some tests install, which range from 400 to
// 2000 ms.
constexpr int kWaitMs = 20000;

// Fills size bytes from a generator with the fixed seed 42, so the content is the same on every
// run; bounded(256) gives 0..255, so zero, CR and LF bytes all occur and any altered byte fails
// the comparison.
QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// Records the events of one stream and lets a test act on them.
struct EventRecorder : FtpStreamDelegate {
    // Every event in arrival order; tests check first(), last() and counts on it.
    QList<StreamEvent> events;
    // Optional; when unset, events are only recorded. It runs synchronously inside the stream's
    // callback, so what it does to the stream happens while the stream is still delivering the
    // event.
    std::function<void(FtpStream&, StreamEvent)> handler;
    void streamHandleEvent(FtpStream& stream, StreamEvent event) override {
        events << event;
        if (handler)
            handler(stream, event);
    }
    // True after either terminal event, so a test waiting on it also stops when the stream fails.
    bool ended() const {
        return events.contains(StreamEvent::EndEncountered) || events.contains(StreamEvent::ErrorOccurred);
    }
};

// A listing with its batches and outcome.
struct Listing {
    FtpListingReader reader;
    QList<FtpEntry> entries;
    std::optional<QString> outcome;
    // Both callbacks capture this, so they write into this object only; tests keep each Listing as
    // a local that outlives its wait.
    Listing() {
        // A listing may deliver several batches, so each is appended.
        reader.addListEntries = [this](const QList<FtpEntry>& batch) { entries << batch; };
        // Stays empty until the reader stops; an empty string is success, any other text is the
        // stop status, e.g. "Stream open error".
        reader.receiveDidStopWithStatus = [this](const QString& status) { outcome = status; };
    }
    // Sorted so comparisons do not depend on the order the server lists entries in.
    QStringList names() const {
        QStringList result;
        for (const FtpEntry& e : entries)
            result << e.kCFFTPResourceName;
        result.sort();
        return result;
    }
};

} // namespace

class FtpStreamTest : public PagewickTest {
  protected:
    void SetUp() override {
        PagewickTest::SetUp();
        // ASSERT in SetUp ends the test before its body runs if the server fails to start, with
        // the server's error text.
        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        QDir(server.root()).mkpath("pub/docs");
        makeFile(server.root() + "/pub/a.pdf", QByteArray(300, 'a'));
        makeFile(server.root() + "/pub/docs/inner.txt", QByteArray("inner"));
        // A non-ASCII name checks that names keep their characters through the listing.
        makeFile(server.root() + QString::fromUtf8("/pub/été.txt"), QByteArray("e"));
    }
    void TearDown() override {
        // Restores default timeouts so a test that shortened them cannot affect the next one.
        FtpTimeouts::setCurrent({});
        PagewickTest::TearDown();
    }

    // Turns the server's host text for path into a URL through NetworkManager::smartURLForString;
    // the paths given include spaces, '#' and non-ASCII letters.
    QUrl address(const QString& path) const {
        return NetworkManager::sharedInstance().smartURLForString(server.hostText(path));
    }
    static FtpCredentials user() { return {PyFtpServer::userName, PyFtpServer::password}; }
    // Runs a command to its end: true when it succeeded.
    static bool run(std::unique_ptr<FtpCommand> command) {
        std::optional<bool> ok;
        command->onFinished = [&](bool result) { ok = result; };
        EXPECT_TRUE(command->start());
        EXPECT_TRUE(QTest::qWaitFor([&] { return ok.has_value(); }, kWaitMs));
        return ok.value_or(false);
    }

    // Starts from host text rather than a URL and waits for any stop status, success or failure
    // alike.
    void list(Listing& listing, const QString& path, const FtpCredentials& credentials) {
        listing.reader.startReceive(server.hostText(path), credentials);
        ASSERT_TRUE(QTest::qWaitFor([&] { return listing.outcome.has_value(); }, kWaitMs));
    }

    PyFtpServer server;
};

TEST_F(FtpStreamTest, ListsAFolderWithTheUserAndAnonymously) {
    Listing listing;
    list(listing, "pub", user());
    // Empty outcome means the listing succeeded.
    EXPECT_EQ(*listing.outcome, QString());
    EXPECT_EQ(listing.names(), (QStringList{"a.pdf", "docs", QString::fromUtf8("été.txt")}));
    for (const FtpEntry& e : listing.entries) {
        // Every entry, folder or file, carries a non-empty owner from the listing.
        EXPECT_FALSE(e.kCFFTPResourceOwner.isEmpty());
        if (e.kCFFTPResourceName == "a.pdf") {
            // 300 is the size SetUp wrote for a.pdf.
            EXPECT_EQ(e.kCFFTPResourceSize, 300u);
        }
        EXPECT_EQ(e.kCFFTPResourceType,
                  e.kCFFTPResourceName == "docs" ? FtpEntryTypeFolder : FtpEntryTypeFile);
    }
    // The named user logged in, not anonymous.
    EXPECT_TRUE(server.commands().contains("USER reader"));

    // An empty login is anonymous even with a password typed.
    Listing anonymous;
    // An empty login with a password falls back to anonymous; the trailing slash on the path is
    // accepted too.
    list(anonymous, "pub/docs/", {QString(), QStringLiteral("typed")});
    EXPECT_EQ(*anonymous.outcome, QString());
    EXPECT_EQ(anonymous.names(), QStringList{"inner.txt"});
    const QStringList commands = server.commands();
    EXPECT_TRUE(commands.contains("USER anonymous"));
    // Still exactly one named login: the anonymous listing did not log in as the user.
    EXPECT_EQ(commands.count("USER reader"), 1);

    // An empty folder ends well without entries; the progress texts were recorded.
    QDir(server.root()).mkpath("empty");
    Listing empty;
    QStringList progress;
    // Set before the listing starts so the first progress text, "Receiving", is captured.
    empty.reader.statusChanged = [&](const QString& s) { progress << s; };
    list(empty, "empty", user());
    EXPECT_EQ(*empty.outcome, QString());
    EXPECT_TRUE(empty.entries.isEmpty());
    EXPECT_EQ(progress.first(), "Receiving");
    EXPECT_TRUE(progress.contains("Opened connection"));
}

TEST_F(FtpStreamTest, DownloadsAFileInReadsOfAtMost32KiB) {
    // 3 MiB + 123 = 3145851 bytes: if every read were full, 96 reads of 32768 plus a 123-byte
    // tail, so the end does not line up with a read.
    const QByteArray content = randomBytes(3 * 1024 * 1024 + 123);
    // The space in the name goes through URL encoding.
    makeFile(server.root() + "/pub/big file.bin", content);
    FtpReadStream stream(address("pub/big file.bin"));
    stream.setCredentials(user());
    EventRecorder recorder;
    QByteArray received;
    qint64 largestRead = 0;
    recorder.handler = [&](FtpStream&, StreamEvent event) {
        if (event != StreamEvent::HasBytesAvailable)
            return;
        // The bound checked below is the literal 32768, so it holds whatever MaxReadLength is.
        char buffer[FtpReadStream::MaxReadLength];
        const qint64 n = stream.read(buffer, sizeof buffer);
        ASSERT_GE(n, 0);
        largestRead = std::max(largestRead, n);
        received.append(buffer, n);
    };
    stream.setDelegate(&recorder);
    ASSERT_TRUE(stream.open());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.ended(); }, kWaitMs));
    // The first event is OpenCompleted and the only EndEncountered is the last event, so nothing
    // is delivered after the end.
    EXPECT_EQ(recorder.events.first(), StreamEvent::OpenCompleted);
    EXPECT_EQ(recorder.events.last(), StreamEvent::EndEncountered);
    EXPECT_EQ(recorder.events.count(StreamEvent::EndEncountered), 1);
    EXPECT_LE(largestRead, 32768);
    EXPECT_EQ(received.size(), content.size());
    EXPECT_TRUE(received == content);
    // The stream's own count agrees with the bytes the handler received.
    EXPECT_EQ(stream.bytesTransferred(), content.size());
}

TEST_F(FtpStreamTest, UploadsAFileAndReportsTheEndOnlyWhenStored) {
    // 700 KiB + 5 = 716805 bytes: if each write took all 32768 bytes offered, 21 full writes and
    // one of 28677.
    const QByteArray content = randomBytes(700 * 1024 + 5);
    // Space, '#' and a non-ASCII letter; the file read back below must carry this exact name, so
    // '#' stayed part of the path.
    FtpWriteStream stream(address(QString::fromUtf8("pub/up lo#ad é.bin")));
    stream.setCredentials(user());
    EventRecorder recorder;
    qsizetype offset = 0;
    recorder.handler = [&](FtpStream&, StreamEvent event) {
        if (event != StreamEvent::CanAcceptBytes)
            return;
        // finish() comes on the first CanAcceptBytes after the last byte went out. EndEncountered
        // then arrives only once the file is stored, which is why it can be read back as soon as
        // the wait ends.
        if (offset == content.size()) {
            stream.finish();
            return;
        }
        const qint64 n =
            stream.write(content.constData() + offset, std::min<qsizetype>(32768, content.size() - offset));
        ASSERT_GE(n, 0);
        offset += n;
    };
    stream.setDelegate(&recorder);
    ASSERT_TRUE(stream.open());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.ended(); }, kWaitMs));
    EXPECT_EQ(recorder.events.last(), StreamEvent::EndEncountered);
    EXPECT_TRUE(readFile(server.root() + QString::fromUtf8("/pub/up lo#ad é.bin")) == content);
}

TEST_F(FtpStreamTest, MakesFoldersAndRemovesFilesAndEmptyFoldersWithOutcomes) {
    // Cases run in order on one server and build on each other: "remove a missing file" fails
    // because "remove a file" already deleted a.pdf, and "remove an empty folder" succeeds only
    // because "make a folder" created it.
    const struct {
        const char* what;
        std::function<std::unique_ptr<FtpCommand>()> command;
        bool ok;
    } cases[] = {
        {"make a folder", [&] { return FtpCommand::makeFolder(address("pub/new folder/"), user()); }, true},
        {"make an existing folder", [&] { return FtpCommand::makeFolder(address("pub/docs/"), user()); },
         false},
        {"make a folder anonymously", [&] { return FtpCommand::makeFolder(address("pub/anon/"), {}); },
         false},
        {"make a nested folder", [&] { return FtpCommand::makeFolder(address("pub/docs/deeper/"), user()); },
         true},
        {"remove a file", [&] { return FtpCommand::removeItem(address("pub/a.pdf"), user()); }, true},
        {"remove a missing file", [&] { return FtpCommand::removeItem(address("pub/a.pdf"), user()); },
         false},
        {"remove a folder that is not empty",
         [&] { return FtpCommand::removeItem(address("pub/docs/"), user()); }, false},
        {"remove an empty folder", [&] { return FtpCommand::removeItem(address("pub/new folder/"), user()); },
         true},
    };
    for (const auto& c : cases) {
        // Names the case in any failure reported inside the loop.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.command()), c.ok);
    }
    // Final state: removals took effect, the nested folder exists, and the refused anonymous make
    // left nothing.
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/pub/a.pdf"));
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/pub/new folder"));
    EXPECT_TRUE(QFileInfo(server.root() + "/pub/docs/deeper").isDir());
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/pub/anon"));
}

TEST_F(FtpStreamTest, CommandsOnAReusedConnectionNameTheRightItem) {
    // A decoy where a command sent from inside pub/ with the login-relative path would land.
    makeFile(server.root() + "/pub/pub/a.pdf", QByteArray("decoy"));
    Listing listing;
    list(listing, "pub/", user());
    ASSERT_EQ(*listing.outcome, QString());

    EXPECT_TRUE(run(FtpCommand::removeItem(address("pub/a.pdf"), user())));
    EXPECT_TRUE(run(FtpCommand::makeFolder(address("pub/new/"), user())));
    // A top-level path ends up directly in the login folder, not inside pub/.
    EXPECT_TRUE(run(FtpCommand::makeFolder(address("top/"), user())));
    EXPECT_TRUE(QFileInfo(server.root() + "/top").isDir()) << "a top-level item is made in the login folder";
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/pub/a.pdf"));
    // The decoy is untouched, so the removal named the intended file.
    EXPECT_EQ(readFile(server.root() + "/pub/pub/a.pdf"), "decoy");
    EXPECT_TRUE(QFileInfo(server.root() + "/pub/new").isDir());
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/pub/pub/new"));
    EXPECT_EQ(server.commands().count("USER reader"), 2) << "the commands share one connection of their own";
}

TEST_F(FtpStreamTest, ACommandTheServerNeverAnswersNeverHoldsTheLoop) {
    // Both timeouts shortened to 2000 ms so the unanswered DELE ends the command well inside
    // kWaitMs.
    FtpTimeouts::setCurrent({std::chrono::milliseconds(2000), std::chrono::milliseconds(2000)});
    // A server on a thread of its own that logs in and then never answers DELE.
    quint16 port = 0;
    // port is written before listening is set, and the main thread reads port only after seeing
    // listening, so it reads a finished value; stop ends the server thread's loop.
    std::atomic<bool> listening = false, stop = false;
    std::thread silent([&] {
        // The listener, its sockets and the QEventLoop below all live on this thread, so the
        // server answers independently of the main thread.
        QTcpServer tcp;
        tcp.listen(QHostAddress::LocalHost);
        port = tcp.serverPort();
        listening = true;
        QObject::connect(&tcp, &QTcpServer::newConnection, [&] {
            QTcpSocket* socket = tcp.nextPendingConnection();
            socket->write("220 ready\r\n");
            QObject::connect(socket, &QTcpSocket::readyRead, [socket] {
                while (socket->canReadLine()) {
                    // Only the first space-separated word, trimmed of CR/LF, selects the reply.
                    const QByteArray verb = socket->readLine().split(' ').first().trimmed();
                    if (verb == "USER")
                        socket->write("331 password please\r\n");
                    else if (verb == "PASS")
                        socket->write("230 logged in\r\n");
                    else if (verb == "PWD")
                        socket->write("257 \"/\"\r\n");
                    else if (verb != "DELE")
                        socket->write("250 ok\r\n");
                }
            });
        });
        QEventLoop loop;
        QTimer poll;
        // stop is written by the main thread; a 10 ms timer checks it and quits the loop so the
        // thread can be joined.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (stop)
                loop.quit();
        });
        poll.start(10);
        loop.exec();
    });
    // Spin until the listener is up and port is set.
    while (!listening)
        QThread::yieldCurrentThread();
    auto remove =
        FtpCommand::removeItem(QUrl(QStringLiteral("ftp://127.0.0.1:%1/a/b.txt").arg(port)), user());
    std::optional<bool> ok;
    remove->onFinished = [&](bool result) { ok = result; };
    ASSERT_TRUE(remove->start());
    // A 1 ms timer counts loop turns; reaching 20 turns with no result shows the command did not
    // block the main thread while waiting for the DELE reply.
    int turns = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++turns; });
    tick.start(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return turns >= 20 || ok.has_value(); }, kWaitMs));
    EXPECT_FALSE(ok.has_value()) << "the loop turned while the server kept silent";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok.has_value(); }, kWaitMs));
    // After the shortened timeout the command fails with the "stopped answering" reason.
    EXPECT_FALSE(*ok);
    EXPECT_EQ(remove->streamError().reason(), "The server stopped answering.");
    // Stop only after the command ended; the std::thread must be joined before it is destroyed, or
    // std::terminate is called.
    stop = true;
    silent.join();
}

TEST_F(FtpStreamTest, FailedListingsEndWithTheirOutcomeTexts) {
    const struct {
        const char* what;
        QString path;
        FtpCredentials credentials;
        QString reason;
    } cases[] = {
        {"wrong password", "pub", {PyFtpServer::userName, "wrong"}, "The server refused the login."},
        {"unknown user", "pub", {"nobody", "x"}, "The server refused the login."},
        {"missing folder", "pub/missing", user(), "The server refused the request (reply 550)."},
        {"a file, not a folder", "pub/a.pdf", user(), "The server refused the request (reply 550)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Listing listing;
        list(listing, c.path, c.credentials);
        // Each refusal, whether of the login or of the path, ends with the same status; only
        // failureReason tells them apart.
        EXPECT_EQ(*listing.outcome, "Stream open error");
        EXPECT_EQ(listing.reader.failureReason(), c.reason);
        EXPECT_TRUE(listing.entries.isEmpty());
    }
    Listing noAddress;
    // Whitespace-only host text: the outcome is checked with no wait, so it is reported from
    // inside startReceive.
    noAddress.reader.startReceive(QStringLiteral("   "), user());
    EXPECT_EQ(noAddress.outcome, QString("Invalid URL"));
    EXPECT_EQ(noAddress.reader.failureReason(), "The server address is not valid.");
}

TEST_F(FtpStreamTest, ADribblingListingOrDownloadEndsAndSaysWhy) {
    PyFtpServer slow;
    // The slow-sending quirk applies to the slow folder and slow.bin.
    slow.quirks.dribble = {"slow", "slow.bin"};
    ASSERT_TRUE(slow.start()) << slow.errorText().toStdString();
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        makeFile(slow.root() + "/slow/" + name, QByteArray("x"));
    makeFile(slow.root() + "/slow.bin", QByteArray(4096, 's'));

    // A listing: its own deadline, on the clock, however steadily the bytes come.
    Listing listing;
    listing.reader.startReceive(slow.hostText("slow"), user());
    // Waits for the first listing data so the deadline is tested with the transfer under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listing.reader.isDataReceived(); }, kWaitMs));
    // TestClock moves by hand: one tick short of kListingDeadline leaves the listing running, the
    // last tick ends it, so the deadline counts total time however steadily bytes arrive.
    TestClock::advance(FtpListingReader::kListingDeadline - 1);
    EXPECT_FALSE(listing.outcome.has_value());
    TestClock::advance(1);
    EXPECT_EQ(listing.outcome, QString("Listing timed out"));
    EXPECT_EQ(listing.reader.failureReason(), "The server took longer than 60 seconds to list the folder.");

    // A download: too slow for the stall time (shortened here), it ends as a failed read.
    FtpTimeouts::setCurrent({std::chrono::milliseconds(2000), std::chrono::milliseconds(1000)});
    FtpReadStream stream(NetworkManager::sharedInstance().smartURLForString(slow.hostText("slow.bin")));
    stream.setCredentials(user());
    EventRecorder recorder;
    qint64 lastRead = 0;
    recorder.handler = [&](FtpStream&, StreamEvent event) {
        // A read returning -1 is how the failure shows here; lastRead keeps it.
        char buffer[1024];
        if (event == StreamEvent::HasBytesAvailable)
            lastRead = stream.read(buffer, sizeof buffer);
    };
    stream.setDelegate(&recorder);
    ASSERT_TRUE(stream.open());
    // Waits for a terminal event or a failed read, whichever is seen first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.ended() || lastRead < 0; }, kWaitMs));
    EXPECT_EQ(lastRead, -1);
    EXPECT_EQ(stream.streamError().reason(), "The server stopped answering.");
}

TEST_F(FtpStreamTest, NamesWithLineBreaksAreRefusedBeforeAnyCommand) {
    const QByteArray base = "ftp://127.0.0.1:" + QByteArray::number(server.port());
    // %0D%0A decodes to CR LF inside the path, which on the control connection would start a
    // second command.
    const QUrl url = QUrl::fromEncoded(base + "/pub/a.pdf%0D%0ADELE%20pub/docs/inner.txt");
    ASSERT_TRUE(url.isValid());
    auto remove = FtpCommand::removeItem(url, user());
    // start() refuses at once, before any connection.
    EXPECT_FALSE(remove->start());
    // %00 is a NUL byte in the name; open() fails and leaves the stream in Error.
    FtpReadStream read(QUrl::fromEncoded(base + "/pub/x%00y"));
    EXPECT_FALSE(read.open());
    EXPECT_EQ(read.streamStatus(), FtpStream::Status::Error);

    // A listing afterwards is the first thing the server ever heard.
    Listing listing;
    list(listing, "pub", user());
    // The listing's USER is the first recorded command, so neither refused request reached the
    // server, and no DELE was ever received.
    EXPECT_EQ(server.commands().first(), "USER reader");
    EXPECT_FALSE(server.commands().join('\n').contains("DELE"));
    EXPECT_TRUE(QFileInfo::exists(server.root() + "/pub/docs/inner.txt"));
}

namespace {

// Accepts connections and answers only the commands it was given; everything
// else gets silence, like a server that stopped answering.
class SilentFtpServer : public QObject {
  public:
    // Replies are keyed by the command's first word; an unknown verb looks up an empty QByteArray,
    // and writing that sends nothing, which is the silence. The "greeting" entry is sent on
    // connect; without one the client is never greeted.
    explicit SilentFtpServer(QHash<QByteArray, QByteArray> replies) : m_replies(std::move(replies)) {
        // No port given, so the OS picks a free one, read back through port().
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            // Counts accepted sockets; the test checks that a listing used exactly one.
            ++connections;
            socket->write(m_replies.value("greeting"));
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine())
                    socket->write(m_replies.value(socket->readLine().split(' ').first().trimmed()));
            });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int connections = 0;

  private:
    QHash<QByteArray, QByteArray> m_replies;
    QTcpServer m_server;
};

} // namespace

TEST_F(FtpStreamTest, AServerThatStopsAnsweringTimesOutAsStreamOpenError) {
    // Timeouts shortened to 400 and 1000 ms so both silent servers end their clients quickly.
    FtpTimeouts::setCurrent({std::chrono::milliseconds(400), std::chrono::milliseconds(1000)});
    const struct {
        const char* what;
        QHash<QByteArray, QByteArray> replies;
    } cases[] = {
        {"never greets", {}},
        {"silent after log-in",
         {{"greeting", "220 ready\r\n"},
          {"USER", "331 password please\r\n"},
          {"PASS", "230 logged in\r\n"},
          {"PWD", "257 \"/\"\r\n"},
          {"CWD", "250 ok\r\n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SilentFtpServer silent(c.replies);
        Listing listing;
        listing.reader.startReceive(QStringLiteral("127.0.0.1:%1/pub").arg(silent.port()), user());
        ASSERT_TRUE(QTest::qWaitFor([&] { return listing.outcome.has_value(); }, kWaitMs));
        EXPECT_EQ(*listing.outcome, "Stream open error");
        // One connection: the reader did not retry after timing out.
        EXPECT_EQ(silent.connections, 1);

        // The same silent server then serves a download, which must end with ErrorOccurred marked
        // as a timeout.
        FtpReadStream stream(QUrl(QStringLiteral("ftp://127.0.0.1:%1/file").arg(silent.port())));
        stream.setCredentials(user());
        EventRecorder recorder;
        stream.setDelegate(&recorder);
        ASSERT_TRUE(stream.open());
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.ended(); }, kWaitMs));
        EXPECT_EQ(recorder.events.last(), StreamEvent::ErrorOccurred);
        EXPECT_TRUE(stream.streamError().timedOut()) << stream.streamError().message.toStdString();
    }
}

TEST_F(FtpStreamTest, NoEventAfterCloseOrDestructionFromInsideAnEvent) {
    // 2 MiB keeps the transfer running well past the first read.
    makeFile(server.root() + "/pub/big.bin", randomBytes(2 * 1024 * 1024));
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        auto stream = std::make_unique<FtpReadStream>(address("pub/big.bin"));
        stream->setCredentials(user());
        EventRecorder recorder;
        recorder.handler = [&](FtpStream& s, StreamEvent event) {
            if (event != StreamEvent::HasBytesAvailable)
                return;
            char buffer[1024];
            static_cast<FtpReadStream&>(s).read(buffer, sizeof buffer);
            // stream.reset() destroys the stream while its own callback is on the stack; after
            // that the handler does not touch s.
            if (destroy)
                stream.reset();
            else
                s.close();
        };
        stream->setDelegate(&recorder);
        ASSERT_TRUE(stream->open());
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.contains(StreamEvent::HasBytesAvailable); },
                                    kWaitMs));
        // Count after the first data event; any later delivery would raise it.
        const qsizetype seen = recorder.events.size();

        // Another full transfer lets the loop turn plenty of times.
        Listing listing;
        list(listing, "pub", user());
        EXPECT_EQ(*listing.outcome, QString());
        // A full listing turns the loop many times; events staying at seen shows the closed or
        // destroyed stream delivered nothing more.
        EXPECT_EQ(recorder.events.size(), seen);
    }

    // A listing stopped from inside its own hook reports only that outcome.
    Listing listing;
    int batches = 0;
    // Stops the listing from inside its first batch, so batches must stay 1 and the only outcome
    // must be "Cancelled".
    listing.reader.addListEntries = [&](const QList<FtpEntry>&) {
        ++batches;
        listing.reader.stopReceiveWithStatus("Cancelled");
    };
    QStringList outcomes;
    listing.reader.receiveDidStopWithStatus = [&](const QString& s) { outcomes << s; };
    listing.reader.startReceive(server.hostText("pub"), user());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !outcomes.isEmpty(); }, kWaitMs));
    // A second listing keeps the loop turning long enough for any late batch or outcome of the
    // stopped one to appear.
    Listing other;
    list(other, "pub/docs", user());
    EXPECT_EQ(batches, 1);
    EXPECT_EQ(outcomes, QStringList{"Cancelled"});
    EXPECT_FALSE(listing.reader.isReceiving());
}

TEST_F(FtpStreamTest, ANewListingReplacesTheRunningOneAndMayStartFromTheOutcomeHook) {
    FtpListingReader reader;
    QList<QPair<QString, QStringList>> log; // outcome and names per listing, in order
    QStringList names;
    reader.addListEntries = [&](const QList<FtpEntry>& batch) {
        for (const FtpEntry& e : batch)
            names << e.kCFFTPResourceName;
    };
    int stops = 0;
    // Logs the sorted names per outcome and clears them; only on the first stop does it start a
    // new listing of pub/docs from inside the hook.
    reader.receiveDidStopWithStatus = [&](const QString& status) {
        names.sort();
        log.append({status, names});
        names.clear();
        if (++stops == 1)
            reader.startReceive(server.hostText("pub/docs"), user());
    };
    reader.startReceive(server.hostText("pub"), user());
    reader.startReceive(server.hostText("pub"), user()); // replaces the first, silently
    // Two outcomes in all: the replaced listing reports none, the hook-started one reports the
    // second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 2; }, kWaitMs));
    // Each pub entry appears once, so the replaced listing added no batch to names.
    EXPECT_EQ(log[0], (QPair<QString, QStringList>{"", {"a.pdf", "docs", QString::fromUtf8("été.txt")}}));
    EXPECT_EQ(log[1], (QPair<QString, QStringList>{"", {"inner.txt"}}));
    EXPECT_FALSE(reader.isReceiving());
}
