/*
 * Exercises EmbeddedWebServer over TCP connections made by HttpTestClient. The fixture builds a
 * document root with two index pages, a script, and a symbolic link to a file outside the root. It
 * points uploads at a separate folder and installs an echo handler that claims /api paths. It also
 * installs a fake publisher that records its calls. Tests cover static files and ranges, host,
 * origin and header checks, form and multipart parsing with size caps, streamed uploads and
 * free-space limits, per-peer connection limits, and idle and header deadlines. They also cover
 * publication while the server runs. The header deadline test advances virtual time with
 * TestClock.
 */
#include "net/EmbeddedWebServer.h"
#include "foundation/Log.h"
#include "net/WebConnection.h"
#include "net/WebRequestHandler.h"
#include "support/HttpTestClient.h"
#include "support/PagewickTest.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTest>

using net::EmbeddedWebServer;

namespace {

// Claims "/api…" and answers with what it was given.
struct EchoHandler : net::WebRequestHandler {
    // Parameters of the last request the handler saw; tests clear or inspect it to tell whether a
    // request reached the handler.
    QHash<QString, QString> lastParameters;
    QByteArray lastTempContent;
    bool canHandle(const net::WebConnection& r) const override { return r.path().startsWith("/api"); }
    void handle(net::WebConnection& r) override {
        lastParameters = r.parameters();
        // An upload's temporary path arrives as tmpfilename, and its content is copied during
        // handle because the upload folder is expected to be empty afterwards; with no such
        // parameter the open fails and lastTempContent is empty.
        QFile f(lastParameters.value("tmpfilename"));
        lastTempContent = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        // The handler answers nothing for /api/silent, and the server then replies 404.
        if (r.path() != "/api/silent")
            r.respond(200, r.method() + ' ' + r.path());
    }
};

// Records each publish and withdraw call as text in the shared list; with succeed false, publish
// fills the error and fails.
struct FakePublisher : net::ServicePublisher {
    QStringList* calls;
    bool succeed;
    FakePublisher(QStringList* c, bool s) : calls(c), succeed(s) {}
    // arg(type, name) fills %1 and %2, then the second arg fills %3 with the port.
    bool publish(const QString& type, const QString& name, quint16 port, QString* error) override {
        *calls << QStringLiteral("publish %1 %2 %3").arg(type, name).arg(port);
        if (!succeed)
            *error = QStringLiteral("no daemon");
        return succeed;
    }
    void withdraw() override { *calls << QStringLiteral("withdraw"); }
};

class EmbeddedWebServerTest : public PagewickTest {
  protected:
    void SetUp() override {
        PagewickTest::SetUp();
        root = makeFolder(home() + "/www");
        makeFile(root + "/index.html", QByteArray("<h1>home</h1>"));
        makeFile(root + "/sub/index.html", QByteArray("<h1>sub</h1>"));
        makeFile(root + "/app.js", QByteArray("let a = 1;"));
        makeFile(home() + "/secret.txt", QByteArray("secret"));
        // leak.txt sits inside the root but points at secret.txt outside it, so the server must
        // refuse it.
        QFile::link(home() + "/secret.txt", root + "/leak.txt");
        uploads = makeFolder(home() + "/uploads");
        // Port 0 lets the system pick a free port; listeningPort reports the real one after start.
        server.setPort(0);
        server.setDocumentRoot(root);
        server.setTemporaryFolder(uploads);
        server.setRequestHandler(&handler);
        server.setPublisher(std::make_unique<FakePublisher>(&published, true));
        server.setName("Lanshelf");
    }
    void TearDown() override {
        server.stop();
        PagewickTest::TearDown();
    }
    quint16 startServer() {
        QString error;
        // EXPECT rather than ASSERT, since the helper must return a port; a failed start still
        // prints the error text.
        EXPECT_TRUE(server.start(&error)) << error.toStdString();
        return server.listeningPort();
    }
    // Counts the plain files left in the upload folder, to check that temporary files are removed.
    int uploadsLeft() const { return int(QDir(uploads).entryList(QDir::Files).size()); }

    QString root, uploads;
    QStringList published;
    EchoHandler handler;
    EmbeddedWebServer server;
};

} // namespace

TEST_F(EmbeddedWebServerTest, StaticFilesStayInsideTheRootOnOneConnection) {
    // One client sends every request, so each case also checks that the connection stays open
    // after errors.
    HttpTestClient client(startServer());
    // The refused paths climb out of the root through plain, percent-encoded or mixed dots and
    // slashes, a NUL byte or the symbolic link, and each must get 404. /sub without its slash is
    // also 404. Methods other than GET and HEAD give 405.
    const struct {
        QByteArray method, path;
        int status;
        QByteArray body;
    } cases[] = {
        {"GET", "/", 200, "<h1>home</h1>"},
        {"GET", "/index.html", 200, "<h1>home</h1>"},
        {"GET", "/sub/", 200, "<h1>sub</h1>"},
        {"GET", "/app%2Ejs", 200, "let a = 1;"},
        {"HEAD", "/app.js", 200, ""},
        {"GET", "/missing.html", 404, {}},
        {"GET", "/sub", 404, {}},
        {"GET", "/../secret.txt", 404, {}},
        {"GET", "/%2e%2e/secret.txt", 404, {}},
        {"GET", "/sub/..%2F..%2Fsecret.txt", 404, {}},
        {"GET", "/leak.txt", 404, {}},
        {"GET", "/%00index.html", 404, {}},
        {"POST", "/index.html", 405, {}},
        {"DELETE", "/index.html", 405, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.method + ' ' + c.path).toStdString());
        const HttpTestReply r = client.request(c.method, c.path);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(client.isConnected()) << "HTTP/1.1 connections stay open between requests";
        // Bodies are compared only for successes with a non-empty expectation, so HEAD's body is
        // not checked.
        if (c.status == 200 && !c.body.isEmpty()) {
            EXPECT_EQ(r.body, c.body);
        }
    }
    // The index page is served as UTF-8 HTML.
    EXPECT_EQ(client.get("/").header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_TRUE(client.isConnected()) << "HTTP/1.1 connections stay open between requests";
}

TEST_F(EmbeddedWebServerTest, StaticFilesFromTheResources) {
    // A path starting with ":" is a Qt resource path, so files built into the program serve as the
    // root.
    server.setDocumentRoot(":/docroot");
    HttpTestClient client(startServer());
    const HttpTestReply page = client.get("/");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("<html")) << page.body.left(200).constData();
    // A path that climbs above the resource root to a sibling folder is refused.
    EXPECT_EQ(client.get("/../strings/en.strings").status, 404);
}

TEST_F(EmbeddedWebServerTest, SingleRangesAnswer206) {
    makeFile(root + "/data.bin", QByteArray("0123456789"));
    HttpTestClient client(startServer());
    // bytes=2-5 is inclusive, four bytes "2345", reported against the total length of 10.
    const HttpTestReply part = client.get("/data.bin", {{"Range", "bytes=2-5"}});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, "2345");
    EXPECT_EQ(part.header("Content-Range"), "bytes 2-5/10");
    // A request for two ranges gets the whole file with 200 rather than a multipart reply.
    const HttpTestReply whole = client.get("/data.bin", {{"Range", "bytes=0-1,4-5"}});
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, "0123456789");
    // A start past the 10-byte end cannot be satisfied; Content-Range then gives only the total
    // length.
    const HttpTestReply past = client.get("/data.bin", {{"Range", "bytes=20-"}});
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(past.header("Content-Range"), "bytes */10");
}

TEST_F(EmbeddedWebServerTest, RefusesForeignPeersHostsAndOrigins) {
    const quint16 port = startServer();
    const QByteArray host = "127.0.0.1:" + QByteArray::number(port);
    HttpTestClient client(port);
    // A Host naming another server is refused even with the right port.
    EXPECT_EQ(client.get("/", {{"Host", "evil.example:" + QByteArray::number(port)}}).status, 403);
    EXPECT_EQ(
        client.post("/api/x", "application/x-www-form-urlencoded", "a=1", {{"Origin", "http://evil.example"}})
            .status,
        403);
    // The literal Origin "null" is refused just like a foreign origin.
    EXPECT_EQ(client.post("/api/x", "application/x-www-form-urlencoded", "a=1", {{"Origin", "null"}}).status,
              403);
    EXPECT_EQ(
        client.post("/api/x", "application/x-www-form-urlencoded", "a=1", {{"Origin", "http://" + host}})
            .status,
        200);
    // HTTP/1.0 lets a request leave out Host; the server still refuses it.
    EXPECT_EQ(client.raw("GET / HTTP/1.0\r\n\r\n").status, 403) << "no Host at all";

    HttpTestClient other(port);
    // The policy is swapped after start and now bars loopback peers, so the next request from this
    // local client is refused.
    server.setAccessPolicy(net::WebAccessPolicy({}, {"localhost"}, /*loopbackAllowed=*/false));
    EXPECT_EQ(other.get("/").status, 403);
}

TEST_F(EmbeddedWebServerTest, HandlerGetsParsedFormsAndUnansweredRequestsGet404) {
    HttpTestClient client(startServer());
    const HttpTestReply r =
        client.post("/api/form", "application/x-www-form-urlencoded", "_method=delete&x=%C3%A9");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "POST /api/form");
    EXPECT_EQ(handler.lastParameters.value("_method"), "delete");
    EXPECT_EQ(handler.lastParameters.value("x"), QString::fromUtf8("\u00e9"));
    // The handler sees the path as sent: %41 and %2F are not decoded.
    EXPECT_EQ(client.get("/api/%41%2F").body, "GET /api/%41%2F") << "paths arrive still encoded";
    EXPECT_EQ(client.get("/api/silent").status, 404);
    EXPECT_EQ(client.post("/api/x", "application/x-www-form-urlencoded", {}).status, 200)
        << "an empty body is answered";
}

TEST_F(EmbeddedWebServerTest, UploadIsWrittenToDiskWhileItArrives) {
    const quint16 port = startServer();
    // 8 pieces of 4 MiB make a 32 MiB file part, sent by hand after headers that declare its full
    // Content-Length.
    const QByteArray chunk(4 * 1024 * 1024, 'u');
    const QByteArray head =
        "--XYZ\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"big.bin\"\r\n\r\n";
    const QByteArray tail = "\r\n--XYZ--\r\n";
    const int chunks = 8;
    const qint64 length = head.size() + qint64(chunk.size()) * chunks + tail.size();
    HttpTestClient client(port);
    // The request is written raw so the body can follow in pieces; X-Requested-With is included
    // because POSTs are refused without it.
    ASSERT_TRUE(client.send("POST /api/up HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                            "\r\nX-Requested-With: XMLHttpRequest\r\nContent-Type: multipart/form-data; "
                            "boundary=XYZ\r\nContent-Length: " +
                            QByteArray::number(length) + "\r\n\r\n" + head));
    // Each piece reaches the temporary file before the next is sent: the body is never
    // held in memory as a whole.
    for (int i = 0; i < chunks; ++i) {
        ASSERT_TRUE(client.send(chunk));
        // Passes once the temporary file holds all but 200 bytes of what has been sent, e.g.
        // 4194304 − 200 = 4194104 after the first piece.
        const qint64 expected = qint64(chunk.size()) * (i + 1) - 200;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QStringList files = QDir(uploads).entryList(QDir::Files);
                return files.size() == 1 && QFileInfo(uploads + "/" + files.first()).size() >= expected;
            },
            10000))
            << "piece " << i;
    }
    ASSERT_TRUE(client.send(tail));
    const HttpTestReply r = client.readReply();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(handler.lastParameters.value("newfile"), "big.bin");
    // The handler's file holds exactly the 33554432 bytes of the file part, without the multipart
    // head or tail.
    EXPECT_EQ(handler.lastTempContent.size(), qint64(chunk.size()) * chunks);
    EXPECT_TRUE(handler.lastTempContent.startsWith("uuuu") && handler.lastTempContent.endsWith("uuuu"));
    EXPECT_EQ(uploadsLeft(), 0) << "a temporary file nobody took is removed";
}

TEST_F(EmbeddedWebServerTest, BadUploadsAreAnsweredAndLeaveNoTemporaryFile) {
    // With a 1000-byte cap, the third request's 5000-byte file must get 413.
    server.setMaxUploadBytes(1000);
    HttpTestClient client(startServer());
    const QByteArray cut =
        "--B\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"a\"\r\n\r\nabc";
    // The body stops inside a part with no closing boundary, so it gets 400.
    EXPECT_EQ(client.post("/api/x", "multipart/form-data; boundary=B", cut).status, 400);
    // A boundary containing brackets, which multipart boundaries do not allow, also gets 400.
    EXPECT_EQ(client.post("/api/x", "multipart/form-data; boundary=\"bad[boundary]\"", cut).status, 400);
    HttpTestClient second(server.listeningPort());
    EXPECT_EQ(second
                  .post("/api/x", "multipart/form-data; boundary=B",
                        HttpTestClient::multipart("B", "newfile", "a", QByteArray(5000, 'x')))
                  .status,
              413);
    // None of the three refused uploads leaves a temporary file.
    EXPECT_EQ(uploadsLeft(), 0);
}

TEST_F(EmbeddedWebServerTest, StartFailsWhenThePortIsTaken) {
    QTcpServer holder;
    // Port 0 gives holder a free port that it keeps, so the server's start on it must fail.
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    server.setPort(holder.serverPort());
    QString error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(server.isRunning());
    // The configured port is still reported after a failed start.
    EXPECT_EQ(server.listeningPort(), holder.serverPort());
}

TEST_F(EmbeddedWebServerTest, PublishesWhileRunningAndStopEndsConnections) {
    const quint16 port = startServer();
    // Starting publishes the service with type _http._tcp., the configured name and the real port.
    EXPECT_EQ(published, QStringList{QStringLiteral("publish _http._tcp. Lanshelf %1").arg(port)});
    HttpTestClient client(port);
    EXPECT_EQ(client.get("/").status, 200);
    server.stop();
    // stop closes open connections and withdraws the publication.
    EXPECT_TRUE(client.waitForClose(5000));
    EXPECT_EQ(published.last(), "withdraw");
    HttpTestClient late(port);
    // Status 0 means no reply came, as with the refused fifth connection below.
    EXPECT_EQ(late.get("/").status, 0);
}

TEST_F(EmbeddedWebServerTest, FailedPublicationIsLoggedOnceAndServingGoesOn) {
    server.setPublisher(std::make_unique<FakePublisher>(&published, false));
    QStringList log;
    // Log lines are captured only while the server starts, which is when publication is tried.
    fnd::Log::setCapture(&log);
    HttpTestClient client(startServer());
    fnd::Log::setCapture(nullptr);
    // Exactly one "not published" line is logged, and the request below shows that serving went
    // on.
    EXPECT_EQ(log.filter("not published").size(), 1) << log.join('\n').toStdString();
    EXPECT_EQ(client.get("/").status, 200);
}

TEST_F(EmbeddedWebServerTest, IdleConnectionsAreClosed) {
    // With a one-second idle limit, a request left half sent ("Ho" is part of a header name) must
    // be closed within the 8 s wait.
    server.setIdleTimeout(1);
    HttpTestClient client(startServer());
    ASSERT_TRUE(client.send("GET / HTTP/1.1\r\nHo"));
    EXPECT_TRUE(client.waitForClose(8000));
}

TEST_F(EmbeddedWebServerTest, PostsNeedThePageHeaderBesidesTheOrigin) {
    const quint16 port = startServer();
    HttpTestClient client(port);
    const QByteArray form = "a=1";
    const QByteArray type = "application/x-www-form-urlencoded";
    const QByteArray origin = "http://127.0.0.1:" + QByteArray::number(port);
    // The client's default headers pass, as the last POST shows. Emptying X-Requested-With, with
    // or without a matching Origin, or changing its value makes the POST fail.
    EXPECT_EQ(client.post("/api/x", type, form, {{"X-Requested-With", ""}}).status, 403)
        << "no Origin either";
    EXPECT_EQ(client.post("/api/x", type, form, {{"Origin", origin}, {"X-Requested-With", ""}}).status, 403);
    EXPECT_EQ(client.post("/api/x", type, form, {{"Origin", origin}, {"X-Requested-With", "fetch"}}).status,
              403);
    EXPECT_TRUE(handler.lastParameters.isEmpty()) << "a refused POST never reaches the handler";
    EXPECT_EQ(client.post("/api/x", type, form, {{"Origin", origin}}).status, 200);
    // A GET on a new client is accepted without either header.
    EXPECT_EQ(HttpTestClient(port).get("/api/x").status, 200) << "reading needs no header";
}

TEST_F(EmbeddedWebServerTest, FormFieldsAreCappedAt64KiBInAll) {
    HttpTestClient client(startServer());
    // Many small fields add up: the total counts, not each field alone.
    QByteArray many;
    // 30 fields of 2000 bytes, about 60 000 bytes with their part headers, stay under 64 KiB = 65
    // 536.
    for (int i = 0; i < 30; ++i)
        many += "--B\r\nContent-Disposition: form-data; name=\"f" + QByteArray::number(i) + "\"\r\n\r\n" +
                QByteArray(2000, 'v') + "\r\n";
    many += "--B--\r\n";
    EXPECT_EQ(client.post("/api/x", "multipart/form-data; boundary=B", many).status, 200);
    EXPECT_EQ(handler.lastParameters.size(), 30);
    // chopped(7) drops the closing "--B--\r\n" so 30 more fields can follow, bringing the total to
    // about 120 000 bytes.
    QByteArray tooMany = many.chopped(7);
    for (int i = 30; i < 60; ++i)
        tooMany += "--B\r\nContent-Disposition: form-data; name=\"f" + QByteArray::number(i) + "\"\r\n\r\n" +
                   QByteArray(2000, 'v') + "\r\n";
    tooMany += "--B--\r\n";
    EXPECT_EQ(client.post("/api/x", "multipart/form-data; boundary=B", tooMany).status, 413);
    // A single 70 KiB urlencoded value exceeds the 64 KiB cap on its own.
    EXPECT_EQ(HttpTestClient(server.listeningPort())
                  .post("/api/x", "application/x-www-form-urlencoded", "a=" + QByteArray(70 * 1024, 'x'))
                  .status,
              413);
    // A file part is not a field: it goes to disk whatever its size.
    EXPECT_EQ(HttpTestClient(server.listeningPort())
                  .post("/api/x", "multipart/form-data; boundary=B",
                        HttpTestClient::multipart("B", "newfile", "a.bin", QByteArray(200 * 1024, 'f')))
                  .status,
              200);
}

TEST_F(EmbeddedWebServerTest, OnePeerCannotTakeEveryConnection) {
    // Allows four connections per peer address; each of the four below holds a slot by leaving its
    // request half sent.
    server.setMaxConnectionsPerPeer(4);
    const quint16 port = startServer();
    std::vector<std::unique_ptr<HttpTestClient>> holders;
    for (int i = 0; i < 4; ++i) {
        holders.push_back(std::make_unique<HttpTestClient>(port));
        ASSERT_TRUE(holders.back()->send("GET / HTTP/1.1\r\nHo"));
    }
    HttpTestClient fifth(port);
    EXPECT_EQ(fifth.get("/").status, 0) << "the fifth connection from one address is closed at once";
    // Dropping the first holder frees a slot; the retry loop gives the server time to notice the
    // close.
    holders.front().reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return HttpTestClient(port).get("/").status == 200; }, 5000))
        << "a slot that was given back can be taken again";
}

TEST_F(EmbeddedWebServerTest, HeadersMustBeCompleteTenSecondsAfterTheirFirstByte) {
    HttpTestClient slow(startServer());
    HttpTestClient idle(server.listeningPort());
    ASSERT_EQ(idle.get("/").status, 200);
    ASSERT_TRUE(slow.send("GET / HTTP/1.1\r\nHo"));
    // The header deadline runs on the test clock, so virtual seconds are advanced here.
    TestClock::advance(1); // the first byte is seen
    // After 1 + 8 = 9 virtual seconds the ten-second deadline has not yet passed, though a byte
    // arrived each second.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(slow.send("s"));
        TestClock::advance(1);
    }
    ASSERT_EQ(idle.get("/").status, 200); // a round trip lets the server run
    EXPECT_TRUE(slow.isConnected()) << "a slow sender is not cut off before its deadline";
    // Now 11 seconds after the first byte, past the deadline.
    TestClock::advance(2);
    EXPECT_TRUE(slow.waitForClose(5000)) << "bytes arriving do not move the deadline";
    EXPECT_TRUE(idle.isConnected()) << "a kept-alive connection without a new request is not cut";
    EXPECT_EQ(idle.get("/").status, 200);
}

TEST_F(EmbeddedWebServerTest, UploadsThatWouldFillTheDiskAre507AndLeaveNothing) {
    // 1 TiB free to begin with, so space refuses nothing until the test lowers it.
    qint64 free = qint64(1) << 40;
    // freeSpace replaces the server's disk query, so the test sets the free space directly.
    server.freeSpace = [&](const QString&) { return free; };
    server.setFreeSpaceMargin(qint64(100) << 20);
    const quint16 port = startServer();

    // A declared length that would leave less than the margin is refused before any byte is stored.
    free = (qint64(100) << 20) + 32 * 1024;
    EXPECT_EQ(HttpTestClient(port)
                  .post("/api/x", "multipart/form-data; boundary=B",
                        HttpTestClient::multipart("B", "newfile", "big.bin", QByteArray(64 * 1024, 'b')))
                  .status,
              507);
    EXPECT_EQ(uploadsLeft(), 0);
    EXPECT_EQ(
        HttpTestClient(port).post("/api/x", "application/x-www-form-urlencoded", "_method=delete").status,
        200)
        << "a form that stores nothing (a delete) is taken on a full disk";

    // Cleared so the last check shows that the handler never saw the streamed upload.
    handler.lastParameters.clear();

    // The disk filling while the body streams stops the upload and removes what was written.
    free = qint64(1) << 40;
    const QByteArray head =
        "--XYZ\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"big.bin\"\r\n\r\n";
    const QByteArray chunk(4 << 20, 'u'), tail = "\r\n--XYZ--\r\n";
    HttpTestClient client(port);
    // Chunked encoding declares no length up front, so only the free-space check during streaming
    // can stop this upload.
    ASSERT_TRUE(client.send("POST /api/up HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                            "\r\nX-Requested-With: XMLHttpRequest\r\nContent-Type: multipart/form-data; "
                            "boundary=XYZ\r\nTransfer-Encoding: chunked\r\n\r\n"));
    // Wraps data as one chunk: its size in hex, CRLF, the data, CRLF.
    auto chunked = [](const QByteArray& data) {
        return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    };
    ASSERT_TRUE(client.send(chunked(head + chunk)));
    // The first 4 MiB chunk has created the temporary file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return uploadsLeft() == 1; }, 10000));
    // With 101 MiB free, storing another 4 MiB would leave 97 MiB, under the 100 MiB margin.
    free = qint64(101) << 20;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(client.send(chunked(chunk)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return uploadsLeft() == 0; }, 10000)) << "no truncated file is left";
    // The tail chunk and the zero-length last chunk end the body, after which the server replies.
    ASSERT_TRUE(client.send(chunked(tail) + "0\r\n\r\n"));
    EXPECT_EQ(client.readReply().status, 507);
    EXPECT_TRUE(handler.lastParameters.isEmpty()) << "the handler never sees a failed upload";
}
