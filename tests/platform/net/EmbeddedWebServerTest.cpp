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
    QHash<QString, QString> lastParameters;
    QByteArray lastTempContent;
    bool canHandle(const net::WebConnection& r) const override { return r.path().startsWith("/api"); }
    void handle(net::WebConnection& r) override {
        lastParameters = r.parameters();
        QFile f(lastParameters.value("tmpfilename"));
        lastTempContent = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        if (r.path() != "/api/silent")
            r.respond(200, r.method() + ' ' + r.path());
    }
};

struct FakePublisher : net::ServicePublisher {
    QStringList* calls;
    bool succeed;
    FakePublisher(QStringList* c, bool s) : calls(c), succeed(s) {}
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
        QFile::link(home() + "/secret.txt", root + "/leak.txt");
        uploads = makeFolder(home() + "/uploads");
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
        EXPECT_TRUE(server.start(&error)) << error.toStdString();
        return server.listeningPort();
    }
    int uploadsLeft() const { return int(QDir(uploads).entryList(QDir::Files).size()); }

    QString root, uploads;
    QStringList published;
    EchoHandler handler;
    EmbeddedWebServer server;
};

} // namespace

TEST_F(EmbeddedWebServerTest, StaticFilesStayInsideTheRootOnOneConnection) {
    HttpTestClient client(startServer());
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
        if (c.status == 200 && !c.body.isEmpty()) {
            EXPECT_EQ(r.body, c.body);
        }
    }
    EXPECT_EQ(client.get("/").header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_TRUE(client.isConnected()) << "HTTP/1.1 connections stay open between requests";
}

TEST_F(EmbeddedWebServerTest, StaticFilesFromTheResources) {
    server.setDocumentRoot(":/docroot");
    HttpTestClient client(startServer());
    const HttpTestReply page = client.get("/");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("<html")) << page.body.left(200).constData();
    EXPECT_EQ(client.get("/../strings/en.strings").status, 404);
}

TEST_F(EmbeddedWebServerTest, SingleRangesAnswer206) {
    makeFile(root + "/data.bin", QByteArray("0123456789"));
    HttpTestClient client(startServer());
    const HttpTestReply part = client.get("/data.bin", {{"Range", "bytes=2-5"}});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, "2345");
    EXPECT_EQ(part.header("Content-Range"), "bytes 2-5/10");
    const HttpTestReply whole = client.get("/data.bin", {{"Range", "bytes=0-1,4-5"}});
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, "0123456789");
    const HttpTestReply past = client.get("/data.bin", {{"Range", "bytes=20-"}});
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(past.header("Content-Range"), "bytes */10");
}

TEST_F(EmbeddedWebServerTest, RefusesForeignPeersHostsAndOrigins) {
    const quint16 port = startServer();
    const QByteArray host = "127.0.0.1:" + QByteArray::number(port);
    HttpTestClient client(port);
    EXPECT_EQ(client.get("/", {{"Host", "evil.example:" + QByteArray::number(port)}}).status, 403);
    EXPECT_EQ(
        client.post("/api/x", "application/x-www-form-urlencoded", "a=1", {{"Origin", "http://evil.example"}})
            .status,
        403);
    EXPECT_EQ(client.post("/api/x", "application/x-www-form-urlencoded", "a=1", {{"Origin", "null"}}).status,
              403);
    EXPECT_EQ(
        client.post("/api/x", "application/x-www-form-urlencoded", "a=1", {{"Origin", "http://" + host}})
            .status,
        200);
    EXPECT_EQ(client.raw("GET / HTTP/1.0\r\n\r\n").status, 403) << "no Host at all";

    HttpTestClient other(port);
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
    EXPECT_EQ(client.get("/api/%41%2F").body, "GET /api/%41%2F") << "paths arrive still encoded";
    EXPECT_EQ(client.get("/api/silent").status, 404);
    EXPECT_EQ(client.post("/api/x", "application/x-www-form-urlencoded", {}).status, 200)
        << "an empty body is answered";
}

TEST_F(EmbeddedWebServerTest, UploadIsWrittenToDiskWhileItArrives) {
    const quint16 port = startServer();
    const QByteArray chunk(4 * 1024 * 1024, 'u');
    const QByteArray head =
        "--XYZ\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"big.bin\"\r\n\r\n";
    const QByteArray tail = "\r\n--XYZ--\r\n";
    const int chunks = 8;
    const qint64 length = head.size() + qint64(chunk.size()) * chunks + tail.size();
    HttpTestClient client(port);
    ASSERT_TRUE(client.send("POST /api/up HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                            "\r\nContent-Type: multipart/form-data; boundary=XYZ\r\nContent-Length: " +
                            QByteArray::number(length) + "\r\n\r\n" + head));
    // Each piece reaches the temporary file before the next is sent: the body is never
    // held in memory as a whole.
    for (int i = 0; i < chunks; ++i) {
        ASSERT_TRUE(client.send(chunk));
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
    EXPECT_EQ(handler.lastTempContent.size(), qint64(chunk.size()) * chunks);
    EXPECT_TRUE(handler.lastTempContent.startsWith("uuuu") && handler.lastTempContent.endsWith("uuuu"));
    EXPECT_EQ(uploadsLeft(), 0) << "a temporary file nobody took is removed";
}

TEST_F(EmbeddedWebServerTest, BadUploadsAreAnsweredAndLeaveNoTemporaryFile) {
    server.setMaxUploadBytes(1000);
    HttpTestClient client(startServer());
    const QByteArray cut =
        "--B\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"a\"\r\n\r\nabc";
    EXPECT_EQ(client.post("/api/x", "multipart/form-data; boundary=B", cut).status, 400);
    EXPECT_EQ(client.post("/api/x", "multipart/form-data; boundary=\"bad[boundary]\"", cut).status, 400);
    HttpTestClient second(server.listeningPort());
    EXPECT_EQ(second
                  .post("/api/x", "multipart/form-data; boundary=B",
                        HttpTestClient::multipart("B", "newfile", "a", QByteArray(5000, 'x')))
                  .status,
              413);
    EXPECT_EQ(uploadsLeft(), 0);
}

TEST_F(EmbeddedWebServerTest, StartFailsWhenThePortIsTaken) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    server.setPort(holder.serverPort());
    QString error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(server.isRunning());
    EXPECT_EQ(server.listeningPort(), holder.serverPort());
}

TEST_F(EmbeddedWebServerTest, PublishesWhileRunningAndStopEndsConnections) {
    const quint16 port = startServer();
    EXPECT_EQ(published, QStringList{QStringLiteral("publish _http._tcp. Lanshelf %1").arg(port)});
    HttpTestClient client(port);
    EXPECT_EQ(client.get("/").status, 200);
    server.stop();
    EXPECT_TRUE(client.waitForClose(5000));
    EXPECT_EQ(published.last(), "withdraw");
    HttpTestClient late(port);
    EXPECT_EQ(late.get("/").status, 0);
}

TEST_F(EmbeddedWebServerTest, FailedPublicationIsLoggedOnceAndServingGoesOn) {
    server.setPublisher(std::make_unique<FakePublisher>(&published, false));
    QStringList log;
    fnd::Log::setCapture(&log);
    HttpTestClient client(startServer());
    fnd::Log::setCapture(nullptr);
    EXPECT_EQ(log.filter("not published").size(), 1) << log.join('\n').toStdString();
    EXPECT_EQ(client.get("/").status, 200);
}

TEST_F(EmbeddedWebServerTest, IdleConnectionsAreClosed) {
    server.setIdleTimeout(1);
    HttpTestClient client(startServer());
    ASSERT_TRUE(client.send("GET / HTTP/1.1\r\nHo"));
    EXPECT_TRUE(client.waitForClose(8000));
}
