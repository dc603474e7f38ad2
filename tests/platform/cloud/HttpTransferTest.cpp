/*
 * Exercises HttpTransfer against a local fake HTTP server. The server serves a 3145733-byte file
 * at /file, echoes the method and body at /echo, redirects at /away, answers 202 at /later and 404
 * everywhere else. Each test calls run() to build a fresh transfer that carries a bearer token and
 * has callbacks recording progress, response heads and the final result into fixture fields. The
 * test then starts the transfer and waits for the result.
 */
#include "cloud/HttpTransfer.h"
#include "support/PagewickTest.h"
#include "support/fakes/FakeHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <optional>

class HttpTransferTest : public PagewickTest {
  protected:
    void SetUp() override {
        PagewickTest::SetUp();
        ASSERT_TRUE(server.listen());
        // served.bin sits one level above documents(), so it never shows up in the tree() checks.
        // Its size, 3 * 1024 * 1024 + 5, is 3145733, the same number sent as X-Size.
        served = makeFile(documents() + "/../served.bin", pattern(3 * 1024 * 1024 + 5));
        server.handler = [this](FakeHttpRequest& r) {
            requests.append(r);
            if (r.path == "/file") {
                FakeHttpResponse answer;
                answer.bodyFile = served;
                // holdAfter is read as each request arrives, so a test sets it before start(). The
                // tests use -1 when they want no hold.
                answer.holdAfter = holdAfter;
                answer.header("X-Size", "3145733");
                return answer;
            }
            if (r.path == "/echo") {
                QByteArray body = r.body;
                // The fake may deliver the request body as a file instead of bytes, so the echo
                // reads whichever one is set.
                if (!r.bodyFile.isEmpty())
                    body = readFile(r.bodyFile);
                return FakeHttpResponse::text(201, r.method + ' ' + body);
            }
            if (r.path == "/away")
                return FakeHttpResponse::text(302, "moved").header("Location", redirectTo);
            if (r.path == "/later") // "accepted, not ready": a body, but not the file
                return FakeHttpResponse::text(202, "not ready yet").header("Retry-After", "1");
            // Once base64-encoded, the 404 body is well over 64 KiB. That is far past the
            // 1000-byte limit set in the failure test, so the cut is visible.
            return FakeHttpResponse::text(404, QByteArray("no such thing ") + pattern(64 * 1024).toBase64());
        };
    }

    // Starts a transfer and records what it delivers.
    HttpTransfer& run(const QByteArray& method, const QString& path) {
        // Replacing the pointer destroys any previous transfer. Callers set saveTo, body parts or
        // limits on the returned object before start().
        transfer = std::make_unique<HttpTransfer>();
        transfer->request.method = method;
        transfer->request.url = server.baseUrl().resolved(QUrl(path));
        // Every request carries the token, so later checks can confirm it is not forwarded to
        // another host and does not appear in failure messages.
        transfer->request.headers.emplaceBack("Authorization", "Bearer sl.secret");
        transfer->onProgress = [this](const HttpProgress& p) { progress.append(p); };
        transfer->onHead = [this](int status, const HttpHeaders&) { heads.append(status); };
        transfer->onFinished = [this](const HttpResult& r) { result = r; };
        return *transfer;
    }
    bool waitResult() {
        return FakeHttpServer::waitUntil([&] { return result.has_value(); });
    }

    FakeHttpServer server;
    QString served;
    QByteArray redirectTo;
    qint64 holdAfter = -1;
    QList<FakeHttpRequest> requests;
    std::unique_ptr<HttpTransfer> transfer;
    QList<HttpProgress> progress;
    QList<int> heads;
    std::optional<HttpResult> result;
};

TEST_F(HttpTransferTest, ADownloadReplacesTheFileOnlyWhenWhole) {
    const QString dest = makeFile(documents() + "/copy.bin", QByteArray("old copy"));
    holdAfter = 1024 * 1024;
    HttpTransfer& t = run("GET", "/file");
    t.request.saveTo = dest;
    t.start();
    // The wait ends once the server holds the body at 1 MiB and some bytes have arrived. The
    // download is therefore partway through when the destination file is checked.
    ASSERT_TRUE(FakeHttpServer::waitUntil(
        [&] { return server.heldCount() > 0 && !progress.isEmpty() && progress.last().received > 0; }));
    EXPECT_EQ(heads, QList<int>({200}));
    EXPECT_EQ(readFile(dest), "old copy");
    EXPECT_EQ(tree(documents()), QStringList({"copy.bin"})) << "the partial file has no name yet";

    // Letting the rest of the body through completes the download. Only then does copy.bin take
    // the served content, with no partial file left beside it.
    server.release();
    ASSERT_TRUE(waitResult());
    EXPECT_TRUE(result->ok()) << result->message.toStdString();
    // Header lookup ignores case, so X-SIZE finds X-Size.
    EXPECT_EQ(result->header("X-SIZE"), "3145733");
    EXPECT_EQ(result->saved, 3 * 1024 * 1024 + 5);
    EXPECT_TRUE(result->body.isEmpty());
    EXPECT_EQ(readFile(dest), readFile(served));
    EXPECT_EQ(progress.last().receiveTotal, 3 * 1024 * 1024 + 5);
    EXPECT_EQ(tree(documents()), QStringList({"copy.bin"}));
}

TEST_F(HttpTransferTest, FailedDownloadsLeaveWhatWasThere) {
    const QString dest = makeFile(documents() + "/copy.bin", QByteArray("keep me"));
    const QString folder = makeFolder(documents() + "/Folder.bin");

    // An answer outside 2xx: its body (cut to the limit) is for the caller, not the file.
    HttpTransfer& missing = run("GET", "/nothing");
    missing.request.saveTo = dest;
    missing.maxBodyInMemory = 1000;
    missing.start();
    ASSERT_TRUE(waitResult());
    EXPECT_FALSE(result->ok());
    EXPECT_EQ(result->status, 404);
    EXPECT_TRUE(result->message.isEmpty());
    EXPECT_EQ(result->body.size(), 1000);
    EXPECT_TRUE(result->body.startsWith("no such thing"));

    // A 2xx that is not the file (202 "not ready"): the file there stays, and it is a failure.
    result.reset();
    run("GET", "/later").request.saveTo = dest;
    transfer->start();
    ASSERT_TRUE(waitResult());
    EXPECT_FALSE(result->ok());
    EXPECT_EQ(result->status, 202);
    EXPECT_EQ(result->failure, HttpFailure::NotTheFile);
    EXPECT_EQ(result->header("retry-after"), "1");
    EXPECT_EQ(result->body, "not ready yet");

    // Cut short by the server going away.
    result.reset();
    // Holding at 512 KiB means dropConnections() cuts the response in the middle of its body.
    holdAfter = 512 * 1024;
    run("GET", "/file").request.saveTo = dest;
    transfer->start();
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return server.heldCount() > 0; }));
    server.dropConnections();
    ASSERT_TRUE(waitResult());
    EXPECT_FALSE(result->ok());
    EXPECT_EQ(result->failure, HttpFailure::Interrupted);

    // A folder in the way.
    result.reset();
    // With no hold, the whole file arrives, and the only failure left to report is that a folder
    // is in the way of the save.
    holdAfter = -1;
    run("GET", "/file").request.saveTo = folder;
    transfer->start();
    ASSERT_TRUE(waitResult());
    EXPECT_EQ(result->failure, HttpFailure::LocalFile);
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // After all four failures, the original contents and the folder are unchanged and no partial
    // file remains.
    EXPECT_EQ(readFile(dest), "keep me");
    EXPECT_EQ(tree(documents()), QStringList({"Folder.bin/", "copy.bin"}));

    // Nobody listening: our own words, no address, no header.
    QTcpServer closed;
    // Listening and then closing yields a local port with nothing behind it, so the connection
    // should be refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    result.reset();
    // Putting the token in the query checks that the failure message carries neither the URL's
    // host nor its query.
    run("GET", "/file").request.url =
        QUrl(QStringLiteral("http://127.0.0.1:%1/file?token=sl.secret").arg(port));
    transfer->start();
    ASSERT_TRUE(waitResult());
    EXPECT_EQ(result->failure, HttpFailure::Unreachable);
    EXPECT_EQ(result->status, 0);
    EXPECT_FALSE(result->message.contains("127.0.0.1")) << result->message.toStdString();
    EXPECT_FALSE(result->message.contains("secret")) << result->message.toStdString();
}

TEST_F(HttpTransferTest, BodiesStreamFromPartsOfFiles) {
    const QByteArray content = pattern(2 * 1024 * 1024 + 11);
    const QString source = makeFile(documents() + "/source.bin", content);
    for (const QByteArray method : {"POST", "PUT"}) {
        result.reset();
        progress.clear();
        HttpTransfer& t = run(method, "/echo");
        t.request.headers.emplaceBack("Content-Type", "application/octet-stream");
        t.request.addBody("--head--");
        // This part covers bytes 100 through 100 + 1048583 of the source. The next part has no
        // length, so it runs from 2 MiB to the end, which is 11 bytes.
        t.request.addBodyFile(source, 100, 1024 * 1024 + 7);
        t.request.addBodyFile(source, 2 * 1024 * 1024); // to the end
        t.request.addBody("--tail--");
        // A 4 MiB limit lets the whole echoed body, about 1 MiB plus 30 bytes, stay in memory.
        t.maxBodyInMemory = 4 * 1024 * 1024;
        t.start();
        ASSERT_TRUE(waitResult());
        EXPECT_TRUE(result->ok()) << result->message.toStdString();
        EXPECT_EQ(result->status, 201);
        EXPECT_EQ(result->body, method + " --head--" + content.mid(100, 1024 * 1024 + 7) +
                                    content.mid(2 * 1024 * 1024) + "--tail--");
        ASSERT_FALSE(progress.isEmpty());
        // sent counts only body bytes: 16 marker bytes, 1048583 from the first range and 11 from
        // the second.
        EXPECT_EQ(progress.last().sent, 16 + 1024 * 1024 + 7 + 11);
        EXPECT_EQ(requests.last().header("content-type"), "application/octet-stream");
    }

    // A source that cannot be read sends nothing.
    result.reset();
    // Comparing request counts before and after shows the unreadable source is caught before
    // anything reaches the server.
    const int before = server.requestCount();
    run("PUT", "/echo").request.addBodyFile(documents() + "/gone.bin");
    transfer->start();
    ASSERT_TRUE(waitResult());
    EXPECT_EQ(result->failure, HttpFailure::LocalFile);
    EXPECT_EQ(server.requestCount(), before);
}

TEST_F(HttpTransferTest, CancelAndDestructionStopTheTransferAndLeaveNothing) {
    holdAfter = 256 * 1024;
    run("GET", "/file").request.saveTo = documents() + "/copy.bin";
    transfer->start();
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return server.heldCount() > 0; }));
    transfer->cancel();
    ASSERT_TRUE(waitResult());
    EXPECT_EQ(result->failure, HttpFailure::Cancelled);
    EXPECT_FALSE(result->ok());

    // Waits for the server to let go of the cancelled connection, so the next part starts with no
    // held requests.
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return server.heldCount() == 0; }));
    result.reset();
    run("GET", "/file").request.saveTo = documents() + "/copy.bin";
    transfer->start();
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return server.heldCount() > 0; }));
    // Destroying the transfer mid-download must neither call onFinished nor leave copy.bin or a
    // partial file behind.
    transfer.reset();
    server.release();
    // A condition that never holds makes waitUntil wait out its 200 limit. That gives any late
    // callback or file time to appear.
    FakeHttpServer::waitUntil([] { return false; }, 200);
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(tree(documents()).isEmpty()) << tree(documents()).join(",").toStdString();
}

TEST_F(HttpTransferTest, RedirectsAreFollowedWithoutTheTokenToAnotherHost) {
    FakeHttpServer other;
    ASSERT_TRUE(other.listen());
    QList<FakeHttpRequest> seen;
    other.handler = [&](FakeHttpRequest& r) {
        seen.append(r);
        return FakeHttpResponse::text(200, "elsewhere");
    };
    // The different port makes this a different origin from the first server, so the Authorization
    // header must not follow the redirect.
    redirectTo = QStringLiteral("http://localhost:%1/there").arg(other.port()).toUtf8();
    HttpTransfer& t = run("GET", "/away");
    t.request.followRedirects = true;
    t.start();
    ASSERT_TRUE(waitResult());
    EXPECT_TRUE(result->ok()) << result->message.toStdString();
    EXPECT_EQ(result->body, "elsewhere");
    // Only the final answer reaches onHead; the 302 is not reported.
    EXPECT_EQ(heads, QList<int>({200}));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().header("authorization").isEmpty());

    // Not followed unless asked: the redirect is the answer.
    result.reset();
    // Without followRedirects, the 302 itself is the result and the other server sees no new
    // request.
    run("GET", "/away").start();
    ASSERT_TRUE(waitResult());
    EXPECT_EQ(result->status, 302);
    EXPECT_FALSE(result->ok());
    EXPECT_EQ(seen.size(), 1);
}
