/*
 * Drives a Dropbox client and session against a fake Dropbox server. It covers linking by a pasted
 * code or a loopback return checked against a PKCE code challenge and a state, listing with
 * cursors, downloads in byte ranges tied to one revision, uploads in one request or a session,
 * token renewal, unlinking, cancellation, and the handling of sizes and cursors the service sends.
 * Results reach the test through the Recorder delegate, which turns each callback into a line of
 * text, and tests wait until a given number of lines exist. Authorization failures that the
 * session reports are collected by AuthFailures. The fake's intercept hook sees each call's
 * endpoint and JSON arguments and can replace the answer.
 */
#include "cloud/DropboxClient.h"
#include "cloud/DropboxSession.h"
#include "foundation/Log.h"
#include "support/HttpTestClient.h"
#include "support/MemoryCredentialBackend.h"
#include "support/PagewickTest.h"
#include "support/fakes/FakeDropboxServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrlQuery>

namespace {

// Every callback of a client, as text, plus the last listing.
struct Recorder : DropboxClientDelegate {
    QStringList events;
    QList<double> progress;
    // The entry from the latest successful listing.
    DropboxEntry listing;
    QString lastError;
    // Whether the latest failure was an authorization failure.
    bool authorization = false;
    void clientLoadedMetadata(DropboxClient*, const DropboxEntry& e) override {
        listing = e;
        events << "listed " + e.path;
    }
    void clientLoadMetadataFailed(DropboxClient*, const DropboxError& e) override {
        failed("list failed", e);
    }
    // Download and upload progress go into the same list.
    void clientLoadProgress(DropboxClient*, double p, const QString&) override { progress << p; }
    void clientLoadedFile(DropboxClient*, const QString& dest) override { events << "loaded " + dest; }
    void clientLoadFileFailed(DropboxClient*, const DropboxError& e) override { failed("load failed", e); }
    void clientUploadProgress(DropboxClient*, double p, const QString&, const QString&) override {
        progress << p;
    }
    void clientUploadedFile(DropboxClient*, const QString& remote, const QString&,
                            const DropboxEntry&) override {
        events << "uploaded " + remote;
    }
    void clientUploadFileFailed(DropboxClient*, const DropboxError& e) override {
        failed("upload failed", e);
    }
    // Each failure adds its label to events and keeps the error's message and authorization flag.
    void failed(const QString& what, const DropboxError& e) {
        events << what;
        lastError = e.message;
        authorization = e.authorization;
    }
};

// Collects the user ids for which the session reports authorization failures.
struct AuthFailures : DropboxSessionDelegate {
    QStringList users;
    void sessionDidReceiveAuthorizationFailure(DropboxSession*, const QString& userId) override {
        users << userId;
    }
};

} // namespace

class DropboxClientTest : public PagewickTest {
  protected:
    void SetUp() override {
        PagewickTest::SetUp();
        fnd::Keychain::setBackend(keys);
        fnd::Log::setCapture(&log);
        ASSERT_TRUE(server.start());
        // The session is made for kRootDropbox only after the store and log capture are in place;
        // it is then configured for the fake and reports authorization failures to authFailures.
        session = std::make_unique<DropboxSession>("testkey", "secret", DropboxSession::kRootDropbox);
        server.configure(*session);
        session->setDelegate(&authFailures);
    }
    void TearDown() override {
        client.reset();
        session.reset();
        fnd::Log::setCapture(nullptr);
        PagewickTest::TearDown();
    }

    // The whole link without a redirect: the browser's visit shows a code, the user pastes it.
    void link() {
        QUrl opened;
        session->openInBrowser = [&](const QUrl& u) { opened = u; };
        // No redirectPort is set, so the authorize URL carries no redirect; the fake's page sets
        // shownCode and returns an empty URL.
        ASSERT_TRUE(session->linkFromController(nullptr));
        EXPECT_TRUE(server.visitAuthorize(opened).isEmpty());
        QSignalSpy finished(session.get(), &DropboxSession::linkFinished);
        // The code is pasted with a leading space and a trailing newline, which finishLinkWithCode
        // must trim.
        ASSERT_TRUE(session->finishLinkWithCode(" " + server.shownCode + "\n"));
        ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return finished.count() > 0; }));
        ASSERT_TRUE(finished.first().at(0).toBool()) << finished.first().at(1).toString().toStdString();
    }
    // A loopback port nobody listens on.
    static quint16 freePort() {
        // Port 0 lets the system pick a free port. The probe closes it on return, leaving the port
        // free for the session to listen on later.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
    // The browser going to `url` on the loopback address.
    static HttpTestReply browse(const QUrl& url) {
        return HttpTestClient(quint16(url.port()))
            .get(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    }
    DropboxClient& makeClient() {
        client = std::make_unique<DropboxClient>(session.get());
        client->setDelegate(&rec);
        return *client;
    }
    // True once at least count events are recorded. Events accumulate across a test, so each step
    // waits for one more.
    bool waitEvents(int count) {
        return FakeHttpServer::waitUntil([&] { return rec.events.size() >= count; });
    }
    // Paths here start with /, so remote("/Docs") is the Docs folder in the fake's storage.
    QString remote(const QString& path) const { return server.root() + path; }
    // No token, in full or in part, in any text a user or a log could see.
    void expectNoSecretsIn(const QStringList& texts) {
        for (const QString& text : texts) {
            EXPECT_FALSE(text.contains("sl.access")) << text.toStdString();
            EXPECT_FALSE(text.contains("refresh-")) << text.toStdString();
        }
    }

    std::shared_ptr<MemoryCredentialBackend> keys = std::make_shared<MemoryCredentialBackend>();
    QStringList log;
    FakeDropboxServer server;
    std::unique_ptr<DropboxSession> session;
    std::unique_ptr<DropboxClient> client;
    AuthFailures authFailures;
    Recorder rec;
};

TEST_F(DropboxClientTest, LinksThroughTheRegisteredLoopbackPortAndRefusesAnAlteredReturn) {
    QUrl opened;
    session->openInBrowser = [&](const QUrl& u) { opened = u; };
    // With a port set, the authorize URL names the loopback callback as its redirect.
    session->redirectPort = freePort();
    const QString callback = QString("http://127.0.0.1:%1/callback").arg(session->redirectPort);
    EXPECT_FALSE(session->handleOpenURL(QUrl(callback + "?code=stolen&state=guess")))
        << "no link was started";

    // A return whose state is not this link's is refused and ends the link, with a reason.
    QSignalSpy finished(session.get(), &DropboxSession::linkFinished);
    ASSERT_TRUE(session->linkFromController(nullptr));
    const QUrlQuery q(opened);
    EXPECT_EQ(opened.path(), "/oauth2/authorize");
    EXPECT_EQ(q.queryItemValue("client_id"), "testkey");
    EXPECT_EQ(q.queryItemValue("code_challenge_method"), "S256");
    EXPECT_EQ(q.queryItemValue("token_access_type"), "offline");
    EXPECT_EQ(q.queryItemValue("redirect_uri", QUrl::FullyDecoded), callback);
    // An S256 challenge is the base64url form of a SHA-256 digest, which is 43 characters.
    EXPECT_GE(q.queryItemValue("code_challenge").size(), 43);
    EXPECT_FALSE(opened.toString().contains("secret")) << "no application secret leaves the program";
    // A wrong state at the loopback ends the link at once: linkFinished fires with a did-not-match
    // reason, and the session stops linking.
    EXPECT_EQ(browse(QUrl(callback + "?code=stolen&state=guess")).status, 400);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(finished.at(0).at(1).toString().contains("did not match"))
        << finished.at(0).at(1).toString().toStdString();
    EXPECT_FALSE(session->isLinking());

    // The real return: the browser is told it went through, and the code becomes the tokens.
    ASSERT_TRUE(session->linkFromController(nullptr));
    // visitAuthorize plays the browser at the fake's authorize page and returns the callback URL
    // it redirects to, with the code and state.
    const QUrl back = server.visitAuthorize(opened);
    ASSERT_EQ(back.toString(QUrl::RemoveQuery), callback);
    // The browser is answered with 200; the exchange of the code for tokens follows
    // asynchronously.
    EXPECT_EQ(browse(back).status, 200);
    EXPECT_FALSE(session->handleOpenURL(back)) << "a state is good once";
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return finished.count() == 2; }));
    EXPECT_TRUE(finished.at(1).at(0).toBool()) << finished.at(1).at(1).toString().toStdString();
    EXPECT_EQ(session->userIds(), QStringList({server.accountId()}));
    // Tokens are stored under DropboxToken: followed by the account id.
    const QJsonObject stored =
        QJsonDocument::fromJson(keys->items.value("DropboxToken:" + server.accountId()).toUtf8()).object();
    EXPECT_TRUE(server.isAccessTokenValid(stored.value("access_token").toString()));
    EXPECT_FALSE(stored.value("refresh_token").toString().isEmpty());
    // Status 0 means no connection, because the listener is gone once the return is handled.
    EXPECT_EQ(browse(back).status, 0) << "the port is closed once the link is back";
    expectNoSecretsIn(log);

    // The account is there for the next run too.
    DropboxSession again("testkey", "secret", DropboxSession::kRootDropbox);
    // A second session finds the account id in the store and can fetch its credentials
    // asynchronously.
    EXPECT_EQ(again.userIds(), QStringList({server.accountId()}));
    bool found = false;
    again.withCredentials(
        server.accountId(), nullptr,
        [&](std::optional<DropboxCredentials> c, const QString&) { found = c.has_value(); });
    EXPECT_TRUE(waitForCredentials(5000));
    EXPECT_TRUE(found);
}

TEST_F(DropboxClientTest, APastedCodeLinksAndADeniedOrFailedLinkSaysWhy) {
    QUrl opened;
    session->openInBrowser = [&](const QUrl& u) { opened = u; };
    QSignalSpy finished(session.get(), &DropboxSession::linkFinished);
    // A pasted code is refused while no link is under way.
    EXPECT_FALSE(session->finishLinkWithCode("code-1")) << "no link was started";
    // The message of the latest linkFinished signal.
    const auto lastMessage = [&] { return finished.last().at(1).toString(); };

    // Without a port no redirect is sent: the service shows the code.
    ASSERT_TRUE(session->linkFromController(nullptr));
    // With no redirectPort there is no redirect_uri, and the fake shows a code instead.
    EXPECT_FALSE(QUrlQuery(opened).hasQueryItem("redirect_uri"));
    EXPECT_TRUE(server.visitAuthorize(opened).isEmpty());
    ASSERT_FALSE(server.shownCode.isEmpty());

    // A code this link's verifier does not prove, then none at all.
    ASSERT_TRUE(session->finishLinkWithCode("code-made-up"));
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(finished.last().at(0).toBool());
    EXPECT_TRUE(lastMessage().contains("did not take the code")) << lastMessage().toStdString();
    ASSERT_TRUE(session->linkFromController(nullptr));
    // A blank paste makes no request: the link has ended with No code before finishLinkWithCode
    // returns.
    ASSERT_TRUE(session->finishLinkWithCode("  "));
    ASSERT_EQ(finished.count(), 2);
    EXPECT_TRUE(lastMessage().contains("No code")) << lastMessage().toStdString();

    // Declined in the browser, through the loopback return.
    session->redirectPort = freePort();
    // The fake's authorize page now declines and redirects with an error. The loopback answers
    // 200, and the link has already ended when browse returns.
    server.denyAuthorize = true;
    ASSERT_TRUE(session->linkFromController(nullptr));
    EXPECT_EQ(browse(server.visitAuthorize(opened)).status, 200);
    ASSERT_EQ(finished.count(), 3);
    EXPECT_FALSE(finished.last().at(0).toBool());
    EXPECT_TRUE(lastMessage().contains("not allowed")) << lastMessage().toStdString();

    // The port taken by another program: the link cannot start, and says so.
    QTcpServer squatter;
    // Another listener holds the redirect port, so linkFromController fails and gives a reason
    // that names the port.
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, session->redirectPort));
    EXPECT_FALSE(session->linkFromController(nullptr));
    ASSERT_EQ(finished.count(), 4);
    EXPECT_TRUE(lastMessage().contains("port")) << lastMessage().toStdString();

    // After four failed links nothing is linked and the store holds nothing.
    EXPECT_FALSE(session->isLinked());
    EXPECT_TRUE(keys->items.isEmpty());
}

TEST_F(DropboxClientTest, ListsEveryPageInOrderAndRestartsAResetCursor) {
    link();
    // Two entries per page.
    server.pageSize = 2;
    QDir().mkpath(remote("/Docs/inner"));
    for (const char* name : {"/Docs/a.pdf", "/Docs/b.txt", "/Docs/c.png", "/Docs/d.doc"})
        QFile(remote(name)).open(QIODevice::WriteOnly);
    QDir().mkpath(remote("/Docs/e folder"));
    QFile(remote("/top.txt")).open(QIODevice::WriteOnly);

    // /Docs holds six entries, so the listing takes one list_folder call and two
    // list_folder/continue calls, and the result comes in name order with folders among the files.
    makeClient().loadMetadata("/Docs");
    ASSERT_TRUE(waitEvents(1));
    ASSERT_EQ(rec.events, QStringList({"listed /Docs"}));
    QStringList listed;
    for (const DropboxEntry& e : rec.listing.contents)
        listed << e.filename() + (e.isDirectory ? "/" : "");
    EXPECT_EQ(listed, QStringList({"a.pdf", "b.txt", "c.png", "d.doc", "e folder/", "inner/"}));
    EXPECT_EQ(server.calls.filter("list_folder/continue").size(), 2);
    EXPECT_EQ(rec.listing.contents.first().path, "/Docs/a.pdf");

    // The root is "" to the service; a cursor it no longer knows starts the listing again.
    server.calls.clear();
    // std::exchange yields true once and then false, so only the first continue is refused with
    // reset.
    bool resetOnce = true;
    server.intercept = [&](const QByteArray& endpoint,
                           const QJsonObject&) -> std::optional<FakeHttpResponse> {
        if (endpoint == "/2/files/list_folder/continue" && std::exchange(resetOnce, false))
            return FakeDropboxServer::apiError(409, "reset/", {{".tag", "reset"}});
        return std::nullopt;
    };
    server.pageSize = 1;
    // The root holds Docs and top.txt. With one entry per page, the first continue is refused, the
    // listing restarts from list_folder, and it completes with both entries.
    client->loadMetadata("/");
    ASSERT_TRUE(waitEvents(2));
    EXPECT_EQ(rec.events.last(), "listed /");
    EXPECT_EQ(rec.listing.contents.size(), 2);
    // Calls are recorded as the endpoint, a space and the path, and the root's path goes out as
    // the empty string.
    EXPECT_EQ(server.calls.first(), "/2/files/list_folder ");
    EXPECT_EQ(server.calls.filter("/2/files/list_folder ").size(), 2);

    // A path the fake does not have fails with a message saying it is no longer in the Dropbox.
    client->loadMetadata("/Gone");
    ASSERT_TRUE(waitEvents(3));
    EXPECT_EQ(rec.events.last(), "list failed");
    EXPECT_TRUE(rec.lastError.contains("no longer in your Dropbox")) << rec.lastError.toStdString();
}

TEST_F(DropboxClientTest, DownloadsStreamToATemporaryFileAndReplaceOnlyWhenComplete) {
    link();
    const QByteArray content = pattern(3 * 1024 * 1024 + 17);
    QDir().mkpath(remote("/Books"));
    QFile f(remote("/Books/Résumé.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // makeFolder returns its path; the destination file name keeps its accents.
    const QString dest = makeFolder(documents() + "/In") + "/Résumé.pdf";
    makeFile(dest, QByteArray("old copy"));

    // Slow: the answer stops part-way; the old file is still whole meanwhile. The file comes
    // in two ranges, the second of the revision the first came from.
    server.holdDownloadsAfter = 1024 * 1024;
    makeClient().downloadPieceSize = 2 * 1024 * 1024;
    client->loadFile("/Books/Résumé.pdf", dest);
    ASSERT_TRUE(
        FakeHttpServer::waitUntil([&] { return !rec.progress.isEmpty() && rec.progress.last() > 0.3; }));
    EXPECT_LT(rec.progress.last(), 0.5);
    EXPECT_EQ(readFile(dest), "old copy");
    EXPECT_EQ(tree(documents() + "/In"), QStringList({"Résumé.pdf"})) << "the partial file is not listed";
    // Holding is turned off before release, so the second range goes through at once.
    server.holdDownloadsAfter = -1;
    server.http().release();
    ASSERT_TRUE(waitEvents(1));
    EXPECT_EQ(rec.events, QStringList({"loaded " + dest}));
    EXPECT_EQ(readFile(dest), content);
    EXPECT_DOUBLE_EQ(rec.progress.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(rec.progress.begin(), rec.progress.end()));
    EXPECT_EQ(tree(documents() + "/In"), QStringList({"Résumé.pdf"}));
    // The first range is asked for by path and the second by the revision the first came from.
    EXPECT_EQ(server.calls.filter("/2/files/download /Books/Résumé.pdf").size(), 1);
    EXPECT_EQ(server.calls.filter("/2/files/download rev:").size(), 1);

    // An empty file has no range to ask for, and arrives all the same.
    QFile(remote("/empty.txt")).open(QIODevice::WriteOnly);
    client->loadFile("/empty.txt", documents() + "/In/empty.txt");
    ASSERT_TRUE(waitEvents(2));
    EXPECT_EQ(rec.events.last(), "loaded " + documents() + "/In/empty.txt");
    EXPECT_TRUE(QFileInfo(documents() + "/In/empty.txt").isFile());
    QFile::remove(documents() + "/In/empty.txt");
    // Removed so that the event count again matches the numbers the next waitEvents calls use.
    rec.events.removeLast();

    // Failures leave the existing file and no partial file behind.
    server.holdDownloadsAfter = -1;
    makeFile(dest, QByteArray("keep me"));
    client->loadFile("/Books/missing.pdf", dest);
    ASSERT_TRUE(waitEvents(2));
    EXPECT_EQ(rec.events.last(), "load failed");
    // Every call now answers 503, so the download fails as not available and the old file stays.
    server.intercept = [](const QByteArray&, const QJsonObject&) -> std::optional<FakeHttpResponse> {
        return FakeHttpResponse::text(503, "try later");
    };
    client->loadFile("/Books/Résumé.pdf", dest);
    ASSERT_TRUE(waitEvents(3));
    EXPECT_EQ(rec.events.last(), "load failed");
    EXPECT_TRUE(rec.lastError.contains("not available")) << rec.lastError.toStdString();
    EXPECT_EQ(readFile(dest), "keep me");
    EXPECT_EQ(tree(documents() + "/In"), QStringList({"Résumé.pdf"}));

    // A folder in the way is never replaced.
    server.intercept = nullptr;
    // A local folder at the destination is never replaced.
    makeFolder(documents() + "/In/Folder.pdf");
    QFile(remote("/Folder.pdf")).open(QIODevice::WriteOnly);
    client->loadFile("/Folder.pdf", documents() + "/In/Folder.pdf");
    ASSERT_TRUE(waitEvents(4));
    EXPECT_EQ(rec.events.last(), "load failed");
    EXPECT_TRUE(QFileInfo(documents() + "/In/Folder.pdf").isDir());
    // Neither the log nor the last error holds any token text.
    expectNoSecretsIn(log + QStringList{rec.lastError});
}

TEST_F(DropboxClientTest, ACutTransferIsAFailure) {
    link();
    QFile f(remote("/big.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pattern(2 * 1024 * 1024));
    f.close();
    const QString dest = documents() + "/big.bin";
    // Held after 512 KiB of the 2 MiB.
    server.holdDownloadsAfter = 512 * 1024;
    makeClient().loadFile("/big.bin", dest);
    ASSERT_TRUE(
        FakeHttpServer::waitUntil([&] { return server.http().heldCount() > 0 && !rec.progress.isEmpty(); }));
    server.http().dropConnections(); // the server goes away mid-answer
    ASSERT_TRUE(waitEvents(1));
    EXPECT_EQ(rec.events, QStringList({"load failed"}));
    // There is no file at the destination and no .part file anywhere in documents.
    EXPECT_FALSE(QFileInfo::exists(dest));
    EXPECT_TRUE(tree(documents()).filter(".part").isEmpty());
}

TEST_F(DropboxClientTest, UploadsSmallFilesInOneRequestAndLargeOnesInASession) {
    link();
    const QByteArray small = pattern(1000), large = pattern(250 * 1000 + 3);
    const QString a = makeFile(documents() + "/a.txt", small);
    const QString b = makeFile(documents() + "/big é.bin", large);
    QDir().mkpath(remote("/Up"));
    DropboxClient& c = makeClient();
    // A limit of 100000 bytes for one request: a.txt, at 1000 bytes, goes whole, and big é.bin, at
    // 250003 bytes, goes through a session.
    c.singleUploadLimit = 100 * 1000;
    // With 64 KiB chunks, 250003 bytes make four chunks of 65536, the last one 53395 long; for
    // these the test expects two appends and one finish.
    c.uploadChunkSize = 64 * 1024;

    c.uploadFile("a.txt", "/Up", {}, a);
    ASSERT_TRUE(waitEvents(1));
    c.uploadFile("big é.bin", "/Up", {}, b);
    ASSERT_TRUE(waitEvents(2));
    c.uploadFile("a.txt", "/Up", {}, a); // a clash: the service keeps both
    ASSERT_TRUE(waitEvents(3));
    EXPECT_EQ(rec.events,
              QStringList({"uploaded /Up/a.txt", "uploaded /Up/big é.bin", "uploaded /Up/a (1).txt"}));
    EXPECT_EQ(readFile(remote("/Up/a.txt")), small);
    EXPECT_EQ(readFile(remote("/Up/big é.bin")), large);
    EXPECT_EQ(readFile(remote("/Up/a (1).txt")), small);
    EXPECT_EQ(server.calls.filter("upload_session/append_v2").size(), 2);
    EXPECT_EQ(server.calls.filter("upload_session/finish").size(), 1);
    EXPECT_DOUBLE_EQ(rec.progress.last(), 1.0);

    // The service's refusal and an unreadable file are failures with a reason.
    server.intercept = [](const QByteArray& endpoint, const QJsonObject&) -> std::optional<FakeHttpResponse> {
        if (endpoint == "/2/files/upload")
            return FakeDropboxServer::apiError(
                409, "path/insufficient_space/",
                {{".tag", "path"}, {"reason", QJsonObject{{".tag", "insufficient_space"}}}});
        return std::nullopt;
    };
    c.uploadFile("a.txt", "/Up", {}, a);
    ASSERT_TRUE(waitEvents(4));
    EXPECT_EQ(rec.events.last(), "upload failed");
    EXPECT_TRUE(rec.lastError.contains("Dropbox is full")) << rec.lastError.toStdString();
    // A local file that does not exist fails and sends nothing to the fake.
    c.uploadFile("gone.txt", "/Up", {}, documents() + "/gone.txt");
    ASSERT_TRUE(waitEvents(5));
    EXPECT_EQ(rec.events.last(), "upload failed");
    EXPECT_FALSE(QFileInfo::exists(remote("/Up/gone.txt")));
}

TEST_F(DropboxClientTest, AnExpiredTokenIsRenewedOnceAndARevokedLinkAsksForARelink) {
    link();
    QFile(remote("/x.txt")).open(QIODevice::WriteOnly);
    // The stored record before renewal, kept so its replacement can be seen.
    const QString before = keys->items.value("DropboxToken:" + server.accountId());
    server.expireAccessTokens();
    makeClient().loadMetadata("/");
    ASSERT_TRUE(waitEvents(1));
    EXPECT_EQ(rec.events, QStringList({"listed /"}));
    EXPECT_NE(keys->items.value("DropboxToken:" + server.accountId()), before) << "the new token is kept";
    EXPECT_TRUE(authFailures.users.isEmpty());

    // Renewed tokens work for uploads too (the body is sent again).
    const QString file = makeFile(documents() + "/n.txt", QByteArray("note"));
    // An upload refused for its token is sent again, body and all, after renewal.
    server.expireAccessTokens();
    client->uploadFile("n.txt", "/", {}, file);
    ASSERT_TRUE(waitEvents(2));
    EXPECT_EQ(rec.events.last(), "uploaded /n.txt");
    EXPECT_EQ(readFile(remote("/n.txt")), "note");

    // And for a download in pieces: the refused piece is asked for again from its start.
    const QByteArray content = pattern(300 * 1000 + 7);
    makeFile(remote("/d.bin"), content);
    // With 128 KiB pieces, 300007 bytes make ranges of 131072, 131072 and 37863 bytes.
    client->downloadPieceSize = 128 * 1024;
    server.holdDownloadsAfter = 64 * 1024;
    client->loadFile("/d.bin", documents() + "/d.bin");
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return server.http().heldCount() > 0; }));
    // The first piece is held after 64 KiB and the token expires while it waits. That piece
    // finishes, but the second is refused, renewed and asked for again from its start, then the
    // third follows: three rev: requests in all.
    server.expireAccessTokens();
    server.holdDownloadsAfter = -1;
    server.http().release();
    ASSERT_TRUE(waitEvents(3));
    EXPECT_EQ(rec.events.last(), "loaded " + documents() + "/d.bin");
    EXPECT_EQ(readFile(documents() + "/d.bin"), content);
    EXPECT_EQ(server.calls.filter("/2/files/download rev:").size(), 3) << "the second piece twice, the third";

    // With the refresh token also revoked, the listing fails as an authorization failure, and the
    // session reports the account id to its delegate.
    server.expireAccessTokens();
    server.revokeRefreshTokens();
    client->loadMetadata("/");
    ASSERT_TRUE(waitEvents(4));
    EXPECT_EQ(rec.events.last(), "list failed");
    EXPECT_TRUE(rec.authorization);
    EXPECT_EQ(authFailures.users, QStringList({server.accountId()}));
    expectNoSecretsIn(log + QStringList{rec.lastError});
}

TEST_F(DropboxClientTest, UnlinkForgetsTheTokensAndRevokesThem) {
    link();
    ASSERT_FALSE(keys->items.isEmpty());
    // unlinkAll clears the store at once; the revoke call is awaited.
    session->unlinkAll();
    EXPECT_FALSE(session->isLinked());
    EXPECT_TRUE(keys->items.isEmpty());
    EXPECT_TRUE(FakeHttpServer::waitUntil([&] { return server.revokeCount() == 1; }));

    // With no account linked, the listing fails with a reason and makes no request.
    makeClient().loadMetadata("/");
    ASSERT_TRUE(waitEvents(1));
    EXPECT_EQ(rec.events, QStringList({"list failed"}));
    EXPECT_TRUE(rec.lastError.contains("No Dropbox account is linked")) << rec.lastError.toStdString();
    EXPECT_TRUE(server.calls.filter("list_folder").isEmpty()) << "nothing is sent without an account";

    // A linked account whose token the credential store cannot give is not sent either.
    link();
    DropboxSession fresh("testkey", "secret", DropboxSession::kRootDropbox);
    server.configure(fresh);
    // The store now refuses every read, so the fresh session cannot get a token; the listing fails
    // naming the credential store, and no request is sent.
    keys->unavailable = true;
    DropboxClient other(&fresh);
    other.setDelegate(&rec);
    other.loadMetadata("/");
    ASSERT_TRUE(waitEvents(2));
    keys->unavailable = false;
    EXPECT_EQ(rec.events.last(), "list failed");
    EXPECT_TRUE(rec.lastError.contains("credential store")) << rec.lastError.toStdString();
    EXPECT_TRUE(server.calls.filter("list_folder").isEmpty());
}

TEST_F(DropboxClientTest, AClientThatGoesCancelsItsRequestsAndLeavesNothing) {
    link();
    QFile f(remote("/big.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pattern(2 * 1024 * 1024));
    f.close();
    server.holdDownloadsAfter = 256 * 1024;
    makeClient().loadFile("/big.bin", documents() + "/big.bin");
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return server.http().heldCount() > 0; }));
    // The client goes away while its download is held; releasing afterwards must produce no
    // callback and no file.
    client.reset();
    server.http().release();
    // The condition is always false, so this only runs the event loop for 200 ms.
    FakeHttpServer::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(rec.events.isEmpty());
    EXPECT_TRUE(tree(documents()).isEmpty()) << tree(documents()).join(",").toStdString();
}

TEST_F(DropboxClientTest, HeaderArgumentsAreAsciiOnly) {
    EXPECT_EQ(DropboxClient::headerArg({{"path", "/R\u00e9sum\u00e9 \U0001F600.pdf"}}),
              "{\"path\":\"/R\\u00e9sum\\u00e9 \\ud83d\\ude00.pdf\"}");
    // apiPath maps the root to an empty string, drops a trailing slash and adds a missing leading
    // one.
    for (const auto& [in, out] : {std::pair{"/", ""}, {"", ""}, {"/a/", "/a"}, {"a/b", "/a/b"}})
        EXPECT_EQ(DropboxClient::apiPath(in), out) << in;
}

TEST_F(DropboxClientTest, TheBytesThatComeDecideNeverTheListedSize) {
    link();
    const QByteArray content = pattern(3000);
    QFile f(remote("/liar.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // 1000-byte pieces over 3000 bytes give the ranges 0-999, 1000-1999 and 2000-2999.
    makeClient().downloadPieceSize = 1000;
    const QString dest = documents() + "/liar.bin";
    // Listed (and in the download's own result) smaller, larger, far beyond any count, or not at all.
    const QJsonValue lies[] = {QJsonValue(100),    QJsonValue(1000000000),
                               QJsonValue(1e30),   QJsonValue(qint64(9223372036854775807LL)),
                               QJsonValue("3000"), QJsonValue(-1)};
    int events = 0;
    // Each listed size is wrong or unusable, yet the download must still fetch all 3000 bytes in
    // three ranges and ask for nothing past the end.
    for (const QJsonValue& lie : lies) {
        server.listedSizes.insert("/liar.bin", lie);
        server.ranges.clear();
        client->loadFile("/liar.bin", dest);
        ASSERT_TRUE(waitEvents(++events));
        EXPECT_EQ(rec.events.last(), "loaded " + dest) << lie.toDouble();
        EXPECT_EQ(readFile(dest), content);
        // Three ranges of the piece size, and none past the end.
        EXPECT_EQ(server.ranges,
                  QStringList({"/liar.bin bytes=0-999",
                               "rev:" + server.ranges.value(1).mid(4, 12) + " bytes=1000-1999",
                               "rev:" + server.ranges.value(1).mid(4, 12) + " bytes=2000-2999"}))
            << server.ranges.join(", ").toStdString();
        // Removed so each round starts without a local file.
        QFile::remove(dest);
    }
    EXPECT_EQ(tree(documents()), QStringList());

    // The listing shows what it can of such sizes: none where no count fits.
    server.listedSizes.insert("/liar.bin", 1e30);
    client->loadMetadata("/");
    ASSERT_TRUE(waitEvents(++events));
    ASSERT_EQ(rec.listing.contents.size(), 1);
    EXPECT_EQ(rec.listing.contents.first().totalBytes, -1);
    server.listedSizes.insert("/liar.bin", qint64(9223372036854775807LL));
    client->loadMetadata("/");
    ASSERT_TRUE(waitEvents(++events));
    EXPECT_EQ(rec.listing.contents.first().totalBytes, 9223372036854775807LL);
}

TEST_F(DropboxClientTest, AListingThatNeverEndsIsStoppedWithAReason) {
    link();
    makeClient();
    int pages = 0;
    bool fresh = false;
    // Every listing call, first or continue, gets one entry and has_more. The cursor is the same
    // each time, or new each time once fresh is set.
    server.intercept = [&](const QByteArray& endpoint,
                           const QJsonObject&) -> std::optional<FakeHttpResponse> {
        if (!endpoint.startsWith("/2/files/list_folder"))
            return std::nullopt;
        ++pages;
        const QJsonObject entry{{".tag", "file"}, {"name", QString("f%1").arg(pages)}, {"size", 1}};
        return FakeHttpResponse::json(200, {{"entries", QJsonArray{entry}},
                                            {"cursor", fresh ? QString("c%1").arg(pages) : QString("same")},
                                            {"has_more", true}});
    };
    // The second answer returns the cursor the first one gave, so the listing stops after two
    // calls.
    client->loadMetadata("/");
    ASSERT_TRUE(waitEvents(1));
    EXPECT_EQ(rec.events.last(), "list failed");
    EXPECT_EQ(pages, 2) << "the cursor came back";
    EXPECT_TRUE(rec.lastError.contains("kept sending more")) << rec.lastError.toStdString();

    fresh = true;
    pages = 0;
    // Cursors that are new each time run until the cap of 30 calls.
    client->maxListingPages = 30;
    client->loadMetadata("/");
    ASSERT_TRUE(waitEvents(2));
    EXPECT_EQ(rec.events.last(), "list failed");
    EXPECT_EQ(pages, 30);
}
