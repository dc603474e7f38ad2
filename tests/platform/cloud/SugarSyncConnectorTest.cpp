/*
 * Tests the SugarSync connector against a local fake server: sign-in and the cause it reports on
 * failure, paged folder listings, downloads and uploads, which hosts may receive the access token,
 * and refusal of answers nested too deeply. The fixture starts the fake in SetUp and takes a
 * connector made by it, so requests go to the fake's address. Each helper calls one asynchronous
 * connector method and then waits on FakeHttpServer::waitUntil until the completion callback has
 * filled a local result, which it returns. Tests then read server.calls and the fake's counters to
 * see what was actually sent.
 */
#include "cloud/SugarSyncConnector.h"
#include "support/PagewickTest.h"
#include "support/fakes/FakeSugarSyncServer.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

namespace {

// Result of one asynchronous call: the completion callback sets done, which is what a wait polls
// for, and stores its message in error, which is empty on success.
struct Outcome {
    bool done = false;
    QString error;
};

// An answer nested `depth` elements deep inside `root`.
QByteArray nested(const QByteArray& root, int depth) {
    // Builds `<root>`, then depth opening `<a>` tags and depth closing ones, then `</root>`; for
    // root "r" and depth 2 that gives <r><a><a></a></a></r>. The tests pass 60000 so the connector
    // reports "nested too deeply".
    return "<" + root + ">" + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) + "</" +
           root + ">";
}

} // namespace

class SugarSyncConnectorTest : public PagewickTest {
  protected:
    void SetUp() override {
        PagewickTest::SetUp();
        ASSERT_TRUE(server.start());
        // The fake makes the connector so that it points at the fake; ASignInFailureSaysItsCause
        // replaces it and points the new one at the fake through server.configure.
        client = server.makeConnector();
    }
    QString signIn(const QString& user, const QString& password) {
        return signInResult(user, password).message;
    }
    CloudResult signInResult(const QString& user, const QString& password) {
        std::optional<CloudResult> out;
        // The callback captures out by reference, so the wait below must end before this frame
        // returns; no context object is given.
        client->signIn(user, password, nullptr, [&](const CloudResult& r) { out = r; });
        EXPECT_TRUE(FakeHttpServer::waitUntil([&] { return out.has_value(); }));
        // If the wait timed out, a default CloudResult comes back, so the caller's checks fail
        // instead of an empty optional being read.
        return out.value_or(CloudResult());
    }
    QList<SugarSyncItem> list(const QUrl& contents, QString* error = nullptr) {
        Outcome out;
        QList<SugarSyncItem> items;
        client->listFolder(contents, nullptr, [&](const QList<SugarSyncItem>& got, const QString& e) {
            items = got;
            out = {true, e};
        });
        EXPECT_TRUE(FakeHttpServer::waitUntil([&] { return out.done; }));
        // error is optional because a failed listing and an empty folder both return no items;
        // only the message tells them apart.
        if (error)
            *error = out.error;
        return items;
    }
    QString download(const QUrl& data, const QString& destination) {
        Outcome out;
        client->getFileData(data, destination, nullptr, {}, [&](const QString& e) { out = {true, e}; });
        EXPECT_TRUE(FakeHttpServer::waitUntil([&] { return out.done; }));
        return out.error;
    }
    // A folder's listing address is its folder URL with "/contents" appended; an empty relative
    // path names the top folder, which the sign-in test expects as the user's magicBriefcase.
    QUrl contentsOf(const QString& relative) {
        QUrl url = server.folderUrl(relative);
        url.setPath(url.path() + "/contents");
        return url;
    }

    FakeSugarSyncServer server;
    std::unique_ptr<SugarSyncConnector> client;
};

// Only a first path segment that is exactly "file" makes a file: /folder/file, /files/x and an
// empty URL are all expected to be non-files.
TEST(SugarSyncItemTest, AFileIsAnItemWhoseReferenceStartsWithTheFileSegment) {
    const struct {
        const char* ref;
        bool file;
    } cases[] = {
        {"https://api.example.com/file/x", true},
        {"https://api.example.com/file/:sc:1:2", true},
        {"https://api.example.com/folder/x", false},
        {"https://api.example.com/workspace/x", false},
        {"https://api.example.com/folder/file", false},
        {"https://api.example.com/files/x", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SugarSyncItem::isFileRef(QUrl(c.ref)), c.file) << c.ref;
}

// A wrong password must give a message, leave the client signed out and issue no access token.
TEST_F(SugarSyncConnectorTest, SignsInWithTheRightPasswordOnlyAndReadsTheUser) {
    EXPECT_FALSE(signIn(server.user, "wrong").isEmpty());
    EXPECT_FALSE(client->isSignedIn());
    EXPECT_EQ(server.accessTokensIssued(), 0);

    EXPECT_EQ(signIn(server.user, server.password), "");
    EXPECT_TRUE(client->isSignedIn());
    Outcome out;
    SugarSyncUser user;
    client->getUser(nullptr, [&](const SugarSyncUser& u, const QString& e) {
        user = u;
        out = {true, e};
    });
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return out.done; }));
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(user.username, server.user);
    EXPECT_EQ(user.magicBriefcase, server.folderUrl(QString()));
    EXPECT_EQ(user.quotaLimit, 5368709120LL);

    // Signing out forgets the session: nothing more is sent with it.
    client->signOut();
    EXPECT_FALSE(client->isSignedIn());
    QString error;
    // Once signed out, a listing must fail; the error is what the test checks.
    list(contentsOf(QString()), &error);
    EXPECT_FALSE(error.isEmpty());
}

// Five top-level entries, with a page size of two on both the fake (pageCap) and the client
// (pageSize), need three /contents requests: 2 + 2 + 1. The entries must be joined in the order
// the pages deliver them.
TEST_F(SugarSyncConnectorTest, ListsEveryPageInTheServicesOrder) {
    server.put("A/one.txt", "1");
    server.put("B/two.txt", "2");
    for (const char* name : {"c.pdf", "d.txt", "e.png"})
        server.put(name, name);
    server.pageCap = 2;
    client->pageSize = 2;
    ASSERT_EQ(signIn(server.user, server.password), "");
    QString error;
    const QList<SugarSyncItem> items = list(contentsOf(QString()), &error);
    EXPECT_EQ(error, "");
    QStringList seen;
    for (const SugarSyncItem& item : items)
        seen << item.displayName + (item.isFile() ? "" : "/");
    EXPECT_EQ(seen, QStringList({"A/", "B/", "c.pdf", "d.txt", "e.png"}));
    EXPECT_EQ(server.calls.filter("/contents").size(), 3);
    // items[3] is d.txt, whose content is its own name, so its size is 5 bytes.
    EXPECT_EQ(items.at(3).size, 5);
    EXPECT_EQ(items.at(3).fileData, QUrl(server.fileUrl("d.txt").toString() + "/data"));
    EXPECT_EQ(items.at(0).contents, contentsOf("A"));

    // A missing address, or one of another host, completes with an error and sends nothing.
    const int before = int(server.calls.size());
    list(QUrl(), &error);
    EXPECT_FALSE(error.isEmpty());
    list(QUrl("http://127.0.0.2:1/folder/x/contents"), &error);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(server.calls.size(), before);
}

TEST_F(SugarSyncConnectorTest, DownloadsReplaceOnlyOnSuccessAndTheTokenIsRenewedOnce) {
    // The file holds 300000 bytes, so a download that is cut short is visible in the comparison
    // below.
    server.put("doc.pdf", QByteArray(300000, 'p'));
    ASSERT_EQ(signIn(server.user, server.password), "");
    const QString target = documents() + "/doc.pdf";
    makeFile(target, QByteArray("old"));
    const QUrl data(server.fileUrl("doc.pdf").toString() + "/data");

    // An expired access token: a new one from the refresh token, then the download.
    server.expireAccessTokens();
    EXPECT_EQ(download(data, target), "");
    EXPECT_EQ(server.accessTokensIssued(), 2);
    EXPECT_EQ(readFile(target), QByteArray(300000, 'p'));

    // A refusal leaves the old file and no part file behind.
    makeFile(target, QByteArray("old"));
    // The intercept answers only calls ending in "/data"; returning nullopt lets the fake handle
    // every other call as usual.
    server.intercept = [](const QString& call) -> std::optional<FakeHttpResponse> {
        if (call.endsWith("/data"))
            return FakeHttpResponse::text(500, "<html>error page</html>");
        return std::nullopt;
    };
    EXPECT_FALSE(download(data, target).isEmpty());
    EXPECT_EQ(readFile(target), "old");
    // Only doc.pdf remains in documents, so no part file was left beside it.
    EXPECT_EQ(tree(documents()), QStringList({"doc.pdf"}));

    // A folder of that name is never replaced.
    server.intercept = nullptr;
    makeFolder(documents() + "/folder.pdf");
    EXPECT_FALSE(download(data, documents() + "/folder.pdf").isEmpty());
    EXPECT_TRUE(QFileInfo(documents() + "/folder.pdf").isDir());
}

TEST_F(SugarSyncConnectorTest, TheTokenGoesOnlyToTheServicesHost) {
    ASSERT_EQ(signIn(server.user, server.password), "");
    const QNetworkRequest own = client->requestFor(server.fileUrl("x"));
    EXPECT_FALSE(own.rawHeader("Authorization").isEmpty());
    EXPECT_EQ(own.header(QNetworkRequest::UserAgentHeader).toString(), "Pagewick-test/1.0");
    QUrl otherPort = server.baseUrl();
    // The same host on the next port counts as a different host: the token is expected only where
    // the port also matches.
    otherPort.setPort(server.baseUrl().port() + 1);
    for (const QUrl& other :
         {otherPort, QUrl("http://localhost.example.com/file/x"), QUrl("https://evil.example/x")})
        EXPECT_TRUE(client->requestFor(other).rawHeader("Authorization").isEmpty())
            << other.toString().toStdString();

    EXPECT_TRUE(SugarSyncConnector::isAllowedUrl(QUrl("https://api.example.com/x")));
    EXPECT_TRUE(SugarSyncConnector::isAllowedUrl(QUrl("http://127.0.0.1:8080/x")));
    EXPECT_FALSE(SugarSyncConnector::isAllowedUrl(QUrl("http://api.example.com/x")));
    EXPECT_FALSE(SugarSyncConnector::isAllowedUrl(QUrl("file:///etc/passwd")));
    EXPECT_FALSE(SugarSyncConnector::isAllowedUrl(QUrl("ftp://127.0.0.1/x")));
}

// Uploading takes two calls: createFile returns the new file's URL, and uploadData then sends the
// local bytes to that URL.
TEST_F(SugarSyncConnectorTest, UploadsMakeTheFileThenSendItsData) {
    ASSERT_EQ(signIn(server.user, server.password), "");
    // 2 << 20 is 2,097,152 bytes, which is what the last progress value and the stored copy must
    // match.
    const QString source = makeFile(documents() + "/report.pdf", QByteArray(2 << 20, 'r'));
    Outcome made;
    QUrl file;
    client->createFile("report.pdf", "pdf", server.folderUrl(QString()), nullptr,
                       [&](const QUrl& f, const QString& e) {
                           file = f;
                           made = {true, e};
                       });
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return made.done; }));
    ASSERT_EQ(made.error, "");
    Outcome sent;
    qint64 lastProgress = 0;
    // The progress callback keeps only the first argument, the number of bytes done so far.
    client->uploadData(
        file, source, nullptr, [&](qint64 done, qint64) { lastProgress = done; },
        [&](const QString& e) {
            sent = {true, e};
        });
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return sent.done; }));
    EXPECT_EQ(sent.error, "");
    EXPECT_EQ(lastProgress, 2 << 20);
    EXPECT_EQ(readFile(server.briefcase() + "/report.pdf"), QByteArray(2 << 20, 'r'));

    // No address from a failed creation: the upload still completes, with an error.
    Outcome orphan;
    // An empty file URL, as a failed createFile would give, must still call the completion
    // handler, with an error.
    client->uploadData(QUrl(), source, nullptr, {}, [&](const QString& e) { orphan = {true, e}; });
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return orphan.done; }));
    EXPECT_FALSE(orphan.error.isEmpty());
}

TEST_F(SugarSyncConnectorTest, ASignInFailureSaysItsCause) {
    using Cause = CloudResult::Cause;
    // Refused: a wrong password, or keys the token step does not take.
    CloudResult result = signInResult(server.user, "wrong");
    EXPECT_EQ(result.cause, Cause::Refused);
    EXPECT_TRUE(result.message.contains("did not accept")) << result.message.toStdString();
    // A 403 from POST /authorization counts as Refused even though the password is right.
    server.intercept = [](const QString& call) -> std::optional<FakeHttpResponse> {
        if (call == "POST /authorization")
            return FakeHttpResponse::text(403, "");
        return std::nullopt;
    };
    EXPECT_EQ(signInResult(server.user, server.password).cause, Cause::Refused);

    // The service failing, or answering what cannot be read.
    server.intercept = [](const QString& call) -> std::optional<FakeHttpResponse> {
        if (call == "POST /app-authorization")
            return FakeHttpResponse::text(503, "down");
        return std::nullopt;
    };
    result = signInResult(server.user, server.password);
    EXPECT_EQ(result.cause, Cause::Service);
    EXPECT_TRUE(result.message.contains("right now")) << result.message.toStdString();
    server.intercept = [](const QString& call) -> std::optional<FakeHttpResponse> {
        // A 201 with a Location header but a body 60000 levels deep counts as Service, and the
        // client must not be signed in afterwards.
        if (call == "POST /authorization")
            return FakeHttpResponse::text(201, nested("authorization", 60000))
                .header("Location", "https://api.example.com/authorization/x");
        return std::nullopt;
    };
    result = signInResult(server.user, server.password);
    EXPECT_EQ(result.cause, Cause::Service);
    EXPECT_TRUE(result.message.contains("nested too deeply")) << result.message.toStdString();
    EXPECT_FALSE(client->isSignedIn());
    server.intercept = nullptr;

    // Nobody answering at the service's address.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    client->apiBase = QUrl(QString("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    EXPECT_EQ(signInResult(server.user, server.password).cause, Cause::Unreachable);

    // A build without the application's keys sends nothing.
    const int before = int(server.calls.size());
    // A connector built with empty keys must report NotConfigured with that exact message, and
    // must send no request.
    client = std::make_unique<SugarSyncConnector>("", "", "", "Pagewick-test/1.0");
    server.configure(*client);
    result = signInResult(server.user, server.password);
    EXPECT_EQ(result.cause, Cause::NotConfigured);
    EXPECT_EQ(result.message, "SugarSync is not set up in this build.");
    EXPECT_EQ(server.calls.size(), before);
}

TEST_F(SugarSyncConnectorTest, AnswersNestedTooDeeplyOrWithoutEndAreRefusedNotFollowed) {
    ASSERT_EQ(signIn(server.user, server.password), "");
    // About 60,000 elements deep: read without recursion, refused with a reason.
    server.intercept = [](const QString& call) -> std::optional<FakeHttpResponse> {
        if (call == "GET /user")
            return FakeHttpResponse::text(200, "<user>" + nested("username", 60000) + "</user>");
        if (call.endsWith("/contents"))
            return FakeHttpResponse::text(200, nested("collectionContents", 60000));
        return std::nullopt;
    };
    QString error;
    EXPECT_TRUE(list(contentsOf(QString()), &error).isEmpty());
    EXPECT_TRUE(error.contains("nested too deeply")) << error.toStdString();
    Outcome out;
    client->getUser(nullptr, [&](const SugarSyncUser&, const QString& e) { out = {true, e}; });
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return out.done; }));
    EXPECT_TRUE(out.error.contains("nested too deeply")) << out.error.toStdString();

    // "More" without end: stopped at the page cap.
    int pages = 0;
    // Every page says hasMore="true" and holds one file, so only the connector's page limit ends
    // the listing.
    server.intercept = [&](const QString& call) -> std::optional<FakeHttpResponse> {
        if (!call.endsWith("/contents"))
            return std::nullopt;
        ++pages;
        return FakeHttpResponse::text(
            200, "<collectionContents hasMore=\"true\"><file><displayName>x</displayName>"
                 "<ref>https://api.example.com/file/1</ref></file></collectionContents>");
    };
    // With maxListingPages at 20, exactly 20 pages are requested, then the call fails and returns
    // no items even though every page held one.
    client->maxListingPages = 20;
    EXPECT_TRUE(list(contentsOf(QString()), &error).isEmpty());
    EXPECT_EQ(pages, 20);
    EXPECT_TRUE(error.contains("kept sending more")) << error.toStdString();
}

TEST_F(SugarSyncConnectorTest, ATransferStopsWhenItsContextGoesAndLeavesNothing) {
    server.put("big.bin", QByteArray(2 << 20, 'b'));
    ASSERT_EQ(signIn(server.user, server.password), "");
    // The fake holds the response after 262,144 bytes. Waiting for heldCount above zero makes sure
    // the transfer is under way before the context is destroyed.
    server.holdDownloadsAfter = 256 * 1024;
    auto context = std::make_unique<QObject>();
    bool told = false;
    client->getFileData(QUrl(server.fileUrl("big.bin").toString() + "/data"), documents() + "/big.bin",
                        context.get(), {}, [&](const QString&) { told = true; });
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return server.http().heldCount() > 0; }));
    // The context is destroyed before the held bytes are released, so any remaining work would run
    // after the context has gone.
    context.reset();
    server.http().release();
    // The predicate is never true, so this just waits 200 ms to give a late callback or file write
    // time to show up.
    FakeHttpServer::waitUntil([] { return false; }, 200);
    EXPECT_FALSE(told);
    EXPECT_EQ(tree(documents()), QStringList());
}
