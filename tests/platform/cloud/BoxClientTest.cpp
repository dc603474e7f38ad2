/*
 * Drives a Box client and session end to end against a fake Box server that each test starts
 * afresh. It covers browser sign-in with a loopback return, paged folder listings, downloads that
 * replace the local file only once complete, uploads sent whole or in session parts, token
 * renewal, sign-out, and the checking of ids, sizes and markers the service sends. SetUp installs
 * an in-memory credential store and a log capture before any session exists, so every session and
 * every log line in a test goes through them. Each client call is asynchronous: the helpers start
 * it, then spin FakeHttpServer::waitUntil until its callback has run. Tests change the fake's
 * answers through server.intercept, which returns a response to replace the normal one, or
 * std::nullopt to let the request through.
 */
#include "cloud/BoxClient.h"
#include "cloud/BoxSession.h"
#include "foundation/Keychain.h"
#include "foundation/Log.h"
#include "foundation/SettingsStore.h"
#include "support/FileSizeLimit.h"
#include "support/HttpTestClient.h"
#include "support/MemoryCredentialBackend.h"
#include "support/PagewickTest.h"
#include "support/fakes/FakeBoxServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>
#include <optional>

namespace {

// The path and query of a URL, as a client puts them on the request line.
QByteArray target(const QUrl& url) {
    return url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
}

} // namespace

// Shared state for every Box test: the credential store and log that tests inspect, the fake
// server, the session and client under test, and the last URL the session asked a browser to open.
class BoxClientTest : public PagewickTest {
  protected:
    // The store and log capture come before the session because a session reads the stored account
    // as it is made, and signedIn depends on this. A failed server start stops SetUp, so the test
    // body does not run against a dead port.
    void SetUp() override {
        PagewickTest::SetUp();
        fnd::Keychain::setBackend(keys);
        fnd::Log::setCapture(&log);
        ASSERT_TRUE(server.start());
        session = makeSession();
    }
    // The client was made with session.get(), so it is reset before the session and is never left
    // holding a destroyed one. Log capture is switched off before the base tear-down.
    void TearDown() override {
        client.reset();
        session.reset();
        fnd::Log::setCapture(nullptr);
        PagewickTest::TearDown();
    }
    // Every session comes from here, so the fake server configures it and its browser hook only
    // records the URL in opened. Tests then act as the browser themselves with plain HTTP
    // requests.
    std::unique_ptr<BoxSession> makeSession() {
        auto s = std::make_unique<BoxSession>("boxclient", "boxsecret");
        server.configure(*s);
        s->openInBrowser = [this](const QUrl& u) { opened = u; };
        return s;
    }
    // A signed-in account as an earlier run left it in the credential store.
    void signedIn() {
        QString refresh;
        const QString access = server.grantTokens(&refresh);
        // The record is compact JSON under the key BoxAccount, holding user, access_token and
        // refresh_token; stored() reads this same item back.
        keys->items.insert("BoxAccount",
                           QString::fromUtf8(QJsonDocument(QJsonObject{{"user", server.login()},
                                                                       {"access_token", access},
                                                                       {"refresh_token", refresh}})
                                                 .toJson(QJsonDocument::Compact)));
        // Replacing the session makes a new one read the record, and the old one is destroyed by
        // the assignment. Sign-in from the store completes asynchronously, hence the wait.
        session = makeSession();
        ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return session->isSignedIn(); }));
    }
    // Replaces any earlier client and returns it, so a test can set a tuning field such as
    // pageLimit in the same statement.
    BoxClient& makeClient() {
        client = std::make_unique<BoxClient>(session.get());
        return *client;
    }
    // Lists one folder and waits for the callback. The callback writes the code through code,
    // keeps the whole result in last and hands back the folder; the optional stays empty if no
    // answer came before the wait gave up.
    std::optional<BoxEntry> list(const QString& id, int* code) {
        std::optional<BoxEntry> out;
        bool answered = false;
        client->loadFolder(id, [&](const BoxEntry& folder, const CloudResult& r) {
            *code = r.code;
            last = r;
            out = folder;
            answered = true;
        });
        EXPECT_TRUE(FakeHttpServer::waitUntil([&] { return answered; }));
        return out;
    }
    // Waits for a callback to fill code; -1 means no answer, a code that readableError leaves
    // without text.
    int waitCode(std::optional<int>& code) {
        EXPECT_TRUE(FakeHttpServer::waitUntil([&] { return code.has_value(); }));
        return code.value_or(-1);
    }
    // Runs a download to its end, the virtual clock moving on for retries.
    CloudResult downloadResult(const QString& id, const QString& dest) {
        std::optional<CloudResult> out;
        client->download(id, dest, {}, [&](const CloudResult& r) { out = r; });
        // Each poll moves the test clock on by one step, so a retry waiting on Retry-After or a
        // delay goes ahead without real time passing.
        EXPECT_TRUE(FakeHttpServer::waitUntil([&] {
            TestClock::advance(1);
            return out.has_value();
        }));
        return out.value_or(CloudResult());
    }
    // Uploads under the source's own file name with the type bin and waits for the result; a
    // default CloudResult comes back if none arrived.
    CloudResult uploadResult(const QString& folder, const QString& source) {
        std::optional<CloudResult> out;
        client->upload(folder, source, QFileInfo(source).fileName(), "bin",
                       [&](const CloudResult& r) { out = r; });
        EXPECT_TRUE(FakeHttpServer::waitUntil([&] { return out.has_value(); }));
        return out.value_or(CloudResult());
    }
    // The stored account record, or an empty string when none is stored.
    QString stored() const { return keys->items.value("BoxAccount"); }
    // Path of an item inside the fake server's storage root; for example, remote("Big") is the
    // folder the service lists as Big.
    QString remote(const QString& relative) const { return server.root() + "/" + relative; }

    // Handed to fnd::Keychain in SetUp, so tests read and write the same items the session uses.
    std::shared_ptr<MemoryCredentialBackend> keys = std::make_shared<MemoryCredentialBackend>();
    QStringList log;
    FakeBoxServer server;
    std::unique_ptr<BoxSession> session;
    std::unique_ptr<BoxClient> client;
    QUrl opened;
    CloudResult last; // of the last listing
};

TEST_F(BoxClientTest, SignsInThroughTheBrowserAndTheLoopbackAndChecksTheState) {
    EXPECT_FALSE(session->handleRedirect(QUrl("http://127.0.0.1:1/callback?code=stolen&state=guess")))
        << "no sign-in was started";
    QSignalSpy finished(session.get(), &BoxSession::signInFinished);
    // signIn hands the authorize URL to the browser hook, which stores it in opened; the checks
    // below read its query.
    ASSERT_TRUE(session->signIn());
    const QUrlQuery q(opened);
    EXPECT_EQ(opened.path(), "/api/oauth2/authorize");
    EXPECT_EQ(q.queryItemValue("client_id"), "boxclient");
    EXPECT_EQ(q.queryItemValue("response_type"), "code");
    // redirect_uri is fully decoded so its host, port and path can be read; that port is where the
    // loopback listener waits for the return.
    const QUrl redirect(q.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    EXPECT_EQ(redirect.host(), "127.0.0.1");
    EXPECT_EQ(redirect.path(), "/callback");
    // The state has at least 32 characters, so a return cannot match it by guessing.
    EXPECT_GE(q.queryItemValue("state").size(), 32);
    EXPECT_FALSE(opened.toString().contains("boxsecret")) << "the secret never goes to the browser";

    // A return with another state is turned away at the loopback and changes nothing.
    HttpTestClient loopback(quint16(redirect.port()));
    // The loopback answers 400 to the wrong state. The session keeps waiting for the real return,
    // and no token request goes out.
    const HttpTestReply forged = loopback.get("/callback?code=stolen&state=guess");
    EXPECT_EQ(forged.status, 400);
    EXPECT_TRUE(session->isSigningIn());
    EXPECT_TRUE(server.calls.filter("/oauth2/token").isEmpty());

    // The browser's visit of the sign-in page and its return.
    HttpTestClient browser(server.http().port());
    // The fake's authorize page answers with a 302 to the redirect address, carrying a code and
    // this sign-in's state.
    const HttpTestReply visit = browser.get(target(opened));
    ASSERT_EQ(visit.status, 302);
    const QUrl back = QUrl::fromEncoded(visit.header("location"));
    EXPECT_EQ(back.port(), redirect.port());
    HttpTestClient returning(quint16(back.port()));
    // Following the redirect reaches the loopback listener, which answers the browser with a page
    // and starts the code exchange. signInFinished then carries a success flag and a message.
    const HttpTestReply page = returning.get(target(back));
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("go back to Pagewick"));
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return finished.count() > 0; }));
    ASSERT_TRUE(finished.first().at(0).toBool()) << finished.first().at(1).toString().toStdString();
    EXPECT_TRUE(session->isSignedIn());
    EXPECT_EQ(session->user(), server.login());
    EXPECT_FALSE(session->isSigningIn());
    EXPECT_FALSE(session->handleRedirect(back)) << "a return counts once";

    // The tokens are in the credential store only, and in no log line.
    const QJsonObject item = QJsonDocument::fromJson(stored().toUtf8()).object();
    EXPECT_TRUE(server.isAccessTokenValid(item.value("access_token").toString()));
    EXPECT_FALSE(item.value("refresh_token").toString().isEmpty());
    // Flushed first so that any setting held in memory is on disk before every file under home is
    // scanned for token text.
    fnd::SettingsStore::standard().synchronize();
    for (const QString& path : tree(home())) {
        if (QFileInfo(home() + "/" + path).isFile()) {
            EXPECT_FALSE(readFile(home() + "/" + path).contains("access-")) << path.toStdString();
        }
    }
    // No captured log line may hold access-, refresh- or code- text.
    for (const QString& line : log)
        EXPECT_FALSE(line.contains("access-") || line.contains("refresh-") || line.contains("code-"))
            << line.toStdString();

    // The next run knows the user from the store.
    auto next = makeSession();
    EXPECT_TRUE(FakeHttpServer::waitUntil([&] { return next->isSignedIn(); }));
    EXPECT_EQ(next->user(), server.login());
}

TEST_F(BoxClientTest, ADeclinedOrFailedSignInSaysSoAndStoresNothing) {
    QSignalSpy finished(session.get(), &BoxSession::signInFinished);
    ASSERT_TRUE(session->signIn());
    // The state is taken fully decoded so it can be put into a hand-built return URL that matches
    // this sign-in.
    const QString state = QUrlQuery(opened).queryItemValue("state", QUrl::FullyDecoded);
    // A matching state with error=access_denied is accepted and ends the sign-in at once. The
    // signal has already fired when handleRedirect returns, so no wait is needed.
    EXPECT_TRUE(
        session->handleRedirect(QUrl("http://127.0.0.1/callback?error=access_denied&state=" + state)));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.first().at(0).toBool());
    EXPECT_FALSE(finished.first().at(1).toString().isEmpty());

    // A code the service does not know.
    ASSERT_TRUE(session->signIn());
    const QString again = QUrlQuery(opened).queryItemValue("state", QUrl::FullyDecoded);
    // A made-up code passes the state check, but the exchange runs at the service. The failure
    // therefore arrives later, and its message says the code was refused.
    EXPECT_TRUE(session->handleRedirect(QUrl("http://127.0.0.1/callback?code=made-up&state=" + again)));
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return finished.count() == 2; }));
    EXPECT_FALSE(finished.last().at(0).toBool());
    EXPECT_TRUE(finished.last().at(1).toString().contains("refused"))
        << finished.last().at(1).toString().toStdString();

    // The service failing at the exchange says so, not "refused".
    server.intercept = [](const FakeHttpRequest& r) -> std::optional<FakeHttpResponse> {
        return r.path == "/oauth2/token" ? std::optional(FakeBoxServer::apiError(503, "unavailable"))
                                         : std::nullopt;
    };
    ASSERT_TRUE(session->signIn());
    const QString third = QUrlQuery(opened).queryItemValue("state", QUrl::FullyDecoded);
    EXPECT_TRUE(session->handleRedirect(QUrl("http://127.0.0.1/callback?code=any&state=" + third)));
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return finished.count() == 3; }));
    // A service failure reads as did not complete, which keeps it apart from a refused code. After
    // all three attempts nothing is signed in or stored.
    EXPECT_TRUE(finished.last().at(1).toString().contains("did not complete"));
    EXPECT_FALSE(session->isSignedIn());
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(BoxClientTest, ListsAFolderOf1500ItemsPageByPage) {
    signedIn();
    QDir().mkpath(remote("Big"));
    // Creates 1497 empty files named f0000.txt to f1496.txt; arg pads the number with zeros to
    // four digits, so 7 becomes f0007.txt.
    for (int i = 0; i < 1497; ++i)
        QFile(remote(QString("Big/f%1.txt").arg(i, 4, 10, QChar('0')))).open(QIODevice::WriteOnly);
    // Three folders bring the count to 1500 entries.
    for (const char* folder : {"Big/f0100 dir", "Big/f1200 dir", "Big/zz"})
        QDir().mkpath(remote(folder));
    // f0000.txt is rewritten with 1234 bytes so the first entry's size can be checked.
    makeFile(remote("Big/f0000.txt"), 1234);
    // At 400 per page, 1500 entries come as 400, 400, 400 and 300, which means four /items
    // requests.
    makeClient().pageLimit = 400;

    int code = -1;
    const auto folder = list(server.idOf("Big"), &code);
    ASSERT_EQ(code, BoxClient::kSuccess);
    EXPECT_EQ(folder->name, "Big");
    EXPECT_EQ(folder->id, server.idOf("Big"));
    ASSERT_EQ(folder->entries.size(), 1500);
    EXPECT_EQ(folder->fileCount, 1497);
    EXPECT_EQ(server.calls.filter("/items").size(), 4);
    // The service's order, folders among the files; every entry once.
    EXPECT_EQ(folder->entries.at(0).name, "f0000.txt");
    EXPECT_EQ(folder->entries.at(0).size, 1234);
    EXPECT_FALSE(folder->entries.at(0).isFolder);
    EXPECT_TRUE(folder->entries.at(0).updated.isValid());
    EXPECT_EQ(folder->entries.at(100).name, "f0100 dir");
    EXPECT_TRUE(folder->entries.at(100).isFolder);
    EXPECT_EQ(folder->entries.last().name, "zz");
    QSet<QString> ids;
    for (const BoxEntry& e : folder->entries)
        ids.insert(e.id);
    // 1500 distinct ids show that no entry was repeated or lost between pages.
    EXPECT_EQ(ids.size(), 1500);

    // A folder that is gone, and an id that is not one (no request made for it).
    const int before = server.http().requestCount();
    for (const auto& [id, expected] : {std::pair{QString("999999"), BoxClient::kUnknownFolder},
                                       std::pair{QString("../0"), BoxClient::kUnknownFolder},
                                       std::pair{QString(), BoxClient::kUnknownFolder}}) {
        list(id, &code);
        EXPECT_EQ(code, expected) << id.toStdString();
    }
    EXPECT_EQ(server.http().requestCount(), before + 1);
}

TEST_F(BoxClientTest, DownloadsThroughTheSignedAddressAndReplacesOnlyWhenComplete) {
    signedIn();
    // The file is 3 MiB and 17 bytes, so the download cannot finish while the server holds it
    // after 1 MiB.
    const QByteArray content = pattern(3 * 1024 * 1024 + 17);
    makeFile(remote("Guide.pdf"), content);
    const QString dest = documents() + "/Guide.pdf";
    // A local file of the same name, which must survive until the new one is whole.
    makeFile(dest, QByteArray("mine"));
    makeClient();

    // The fake stops answering after the first 1 MiB of a download and holds the request until
    // release().
    server.holdDownloadsAfter = 1024 * 1024;
    QList<double> progress;
    std::optional<int> code;
    client->download(
        server.idOf("Guide.pdf"), dest, [&](double f) { progress << f; },
        [&](const CloudResult& r) { code = r.code; });
    // Progress must already have moved and a request must be held, so the download is midway when
    // the local file is checked.
    ASSERT_TRUE(
        FakeHttpServer::waitUntil([&] { return server.http().heldCount() > 0 && !progress.isEmpty(); }));
    EXPECT_EQ(readFile(dest), "mine") << "the old file stays until the new one is whole";
    server.http().release();
    ASSERT_EQ(waitCode(code), BoxClient::kSuccess);
    EXPECT_EQ(readFile(dest), content);
    // The last progress value is 1.0 and the values never go down.
    EXPECT_EQ(progress.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Only Guide.pdf is left, so nothing the download wrote on the way remains beside it.
    EXPECT_EQ(tree(documents()), QStringList({"Guide.pdf"}));
    // The signed address got no token.
    EXPECT_EQ(server.calls.filter("/dl/").size(), 1);

    // Gone at the service: code 8, the file here untouched, nothing left over.
    makeFile(dest, QByteArray("mine"));
    // -1 turns the holding off.
    server.holdDownloadsAfter = -1;
    QFile::remove(remote("Guide.pdf"));
    code.reset();
    client->download(server.idOf("Guide.pdf"), dest, {}, [&](const CloudResult& r) { code = r.code; });
    // A file gone at the service is reported as kUnknownFolder, code 8, whose readable text speaks
    // of a folder.
    EXPECT_EQ(waitCode(code), BoxClient::kUnknownFolder);
    EXPECT_EQ(BoxClient::readableError(*code),
              "Unknown folder ID. Possibly the folder specified no longer exists.");
    EXPECT_EQ(readFile(dest), "mine");
    EXPECT_EQ(tree(documents()), QStringList({"Guide.pdf"}));

    // A folder where the file would go is never replaced.
    makeFile(remote("Folder"), QByteArray("x"));
    // A local folder stands at the destination path. The download fails as kDiskError, and the
    // folder is still a folder.
    makeFolder(documents() + "/Folder");
    code.reset();
    client->download(server.idOf("Folder"), documents() + "/Folder", {},
                     [&](const CloudResult& r) { code = r.code; });
    EXPECT_EQ(waitCode(code), BoxClient::kDiskError);
    EXPECT_TRUE(QFileInfo(documents() + "/Folder").isDir());
}

TEST_F(BoxClientTest, UploadsSmallFilesWholeAndLargeOnesInSessionParts) {
    signedIn();
    QDir().mkpath(remote("Up"));
    const QString folder = server.idOf("Up");
    // Files of 1 MiB and more go through an upload session, and the fake's part size is set to the
    // same 1 MiB.
    makeClient().chunkedUploadFrom = 1024 * 1024;
    server.partSize = 1024 * 1024;

    const QByteArray small = "small file";
    makeFile(documents() + "/a note.txt", small);
    std::optional<int> code;
    client->upload(folder, documents() + "/a note.txt", "a note.txt", "txt",
                   [&](const CloudResult& r) { code = r.code; });
    ASSERT_EQ(waitCode(code), BoxClient::kSuccess);
    EXPECT_EQ(readFile(remote("Up/a note.txt")), small);
    // The small file went in one request, with no upload session.
    EXPECT_EQ(server.calls.filter("upload_sessions").size(), 0);

    // 3.5 parts: a session, four parts (the last one short), the commit.
    const QByteArray large = pattern(3 * 1024 * 1024 + 512 * 1024);
    makeFile(documents() + "/big.bin", large);
    QList<double> progress;
    code.reset();
    client->upload(
        folder, documents() + "/big.bin", "big.bin", "bin", [&](const CloudResult& r) { code = r.code; },
        [&](double f) { progress << f; });
    ASSERT_EQ(waitCode(code), BoxClient::kSuccess);
    EXPECT_EQ(readFile(remote("Up/big.bin")), large);
    // Four part uploads of 1, 1, 1 and 0.5 MiB, followed by exactly one commit.
    EXPECT_EQ(server.calls.filter(QRegularExpression("^PUT /api/2.0/files/upload_sessions/")).size(), 4);
    EXPECT_EQ(server.calls.filter(QRegularExpression("/commit$")).size(), 1);
    EXPECT_FALSE(progress.isEmpty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    // A name already there, and a file that cannot be read.
    code.reset();
    // The same name in the same folder is refused as kInvalidName.
    client->upload(folder, documents() + "/a note.txt", "a note.txt", "txt",
                   [&](const CloudResult& r) { code = r.code; });
    EXPECT_EQ(waitCode(code), BoxClient::kInvalidName);
    code.reset();
    // A local file that does not exist fails as kDiskError.
    client->upload(folder, documents() + "/missing.pdf", "missing.pdf", "pdf",
                   [&](const CloudResult& r) { code = r.code; });
    EXPECT_EQ(waitCode(code), BoxClient::kDiskError);

    // A session that fails part-way is given up at the service.
    server.intercept = [](const FakeHttpRequest& r) -> std::optional<FakeHttpResponse> {
        // Fails only the part starting at byte 1048576, which is the second part; the first, bytes
        // 0 to 1048575, has already gone through.
        if (r.method == "PUT" && r.header("content-range").startsWith("bytes 1048576-"))
            return FakeBoxServer::apiError(500, "internal_server_error");
        return std::nullopt;
    };
    code.reset();
    client->upload(folder, documents() + "/big.bin", "other.bin", "bin",
                   [&](const CloudResult& r) { code = r.code; });
    // The failed part ends the upload as kServerProblem. The DELETE of the session may come after
    // the callback, hence the wait.
    EXPECT_EQ(waitCode(code), BoxClient::kServerProblem);
    EXPECT_TRUE(FakeHttpServer::waitUntil([&] {
        return !server.calls.filter(QRegularExpression("^DELETE /api/2.0/files/upload_sessions/")).isEmpty();
    }));
    // No file of that name appears in the folder, since the session was never committed.
    EXPECT_FALSE(QFileInfo::exists(remote("Up/other.bin")));

    // A file cut short after the session was asked for: its digests cannot be read.
    server.intercept = nullptr;
    makeFile(documents() + "/shrinks.bin", large);
    CloudResult shrunk;
    code.reset();
    client->upload(folder, documents() + "/shrinks.bin", "shrinks.bin", "bin", [&](const CloudResult& r) {
        shrunk = r;
        code = r.code;
    });
    // Shrunk to 1.5 MiB straight after upload() returns. The test expects the client to find the
    // shortfall when it reads the parts, giving kDiskError with cause LocalFile and no file at the
    // service.
    ASSERT_TRUE(QFile::resize(documents() + "/shrinks.bin", 1536 * 1024));
    EXPECT_EQ(waitCode(code), BoxClient::kDiskError);
    EXPECT_EQ(shrunk.cause, CloudResult::Cause::LocalFile);
    EXPECT_FALSE(QFileInfo::exists(remote("Up/shrinks.bin")));
}

TEST_F(BoxClientTest, ARefusedTokenIsRenewedOnceForEveryWaitingCallAndTheNewPairKept) {
    signedIn();
    QDir().mkpath(remote("A"));
    makeClient();
    const QString before = stored();
    // From here the server refuses every access token it issued so far, so the next calls need a
    // renewal.
    server.expireAccessTokens();

    // Two calls refused at once share one renewal.
    int first = -1, second = -1;
    // Both calls go out before either answer comes, so both are refused while one renewal is
    // pending; a refreshCount() of 1 shows they shared it.
    client->loadFolder("0", [&](const BoxEntry&, const CloudResult& r) { first = r.code; });
    client->loadFolder(server.idOf("A"), [&](const BoxEntry&, const CloudResult& r) { second = r.code; });
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return first >= 0 && second >= 0; }));
    EXPECT_EQ(first, BoxClient::kSuccess);
    EXPECT_EQ(second, BoxClient::kSuccess);
    EXPECT_EQ(server.refreshCount(), 1);
    // The new pair replaces the stored record and keeps the user, and its access token is valid at
    // the server.
    const QJsonObject now = QJsonDocument::fromJson(stored().toUtf8()).object();
    EXPECT_NE(stored(), before);
    EXPECT_TRUE(server.isAccessTokenValid(now.value("access_token").toString()));
    EXPECT_EQ(now.value("user").toString(), server.login());

    // A refresh token the service no longer takes ends the sign-in.
    server.expireAccessTokens();
    // A record with a refresh token the server never issued, loaded by a new session and client.
    QJsonObject stale = now;
    stale.insert("refresh_token", "refresh-unknown");
    keys->items.insert("BoxAccount", QString::fromUtf8(QJsonDocument(stale).toJson(QJsonDocument::Compact)));
    session = makeSession();
    makeClient();
    int code = -1;
    list("0", &code);
    // The failed renewal ends in kNotLoggedIn and signs the session out. The record is removed
    // asynchronously, hence the wait.
    EXPECT_EQ(code, BoxClient::kNotLoggedIn);
    EXPECT_EQ(BoxClient::readableError(code), "User not logged in.");
    EXPECT_FALSE(session->isSignedIn());
    EXPECT_TRUE(FakeHttpServer::waitUntil([&] { return stored().isEmpty(); }));
}

TEST_F(BoxClientTest, SignOutForgetsTheAccountAndRevokesIt) {
    signedIn();
    // signOut clears the session's state at once; the removal of the stored record and the revoke
    // call are awaited below.
    session->signOut();
    EXPECT_FALSE(session->isSignedIn());
    EXPECT_TRUE(session->user().isEmpty());
    EXPECT_TRUE(FakeHttpServer::waitUntil([&] { return stored().isEmpty() && server.revokeCount() == 1; }));
    makeClient();
    int code = -1;
    // With no account left, listing fails as kNotLoggedIn before any folder request is made.
    list("0", &code);
    EXPECT_EQ(code, BoxClient::kNotLoggedIn);
    EXPECT_EQ(server.calls.filter("/folders/").size(), 0) << "nothing is sent without a token";
}

TEST_F(BoxClientTest, ReadableErrorTable) {
    // Codes 1 to 11 each have their own text. Both 0 and 100 read Unknown error., while other
    // unmapped codes such as 12, -1 and 99 give an empty string.
    const std::pair<int, const char*> table[] = {
        {0, "Unknown error."},
        {100, "Unknown error."},
        {1, "Network operation successful"},
        {2, "User not logged in."},
        {3, "User does not have the correct permissions."},
        {4, "Invalid name."},
        {5, "User is already registered."},
        {6, "Disk error."},
        {7, "Protected write error"},
        {8, "Unknown folder ID. Possibly the folder specified no longer exists."},
        {9, "Operation didn't complete because it was canceled by the user."},
        {10, "The sync has already completed."},
        {11, "There was an internal problem with your request."},
        {12, ""},
        {-1, ""},
        {99, ""},
    };
    for (const auto& [code, text] : table)
        EXPECT_EQ(BoxClient::readableError(code), QString(text)) << code;
}

TEST_F(BoxClientTest, IdsSizesAndPagesFromTheServiceAreCheckedBeforeUse) {
    signedIn();
    QDir().mkpath(remote("A"));
    // Kept as bytes so the intercept can compare request paths with it.
    const QByteArray a = server.idOf("A").toUtf8();
    makeClient();
    // The folder's own answer names an id that leads elsewhere, entries carry such an id and
    // sizes no count can hold.
    const QString away = "../../oauth2/revoke#";
    // Replaces the folder's own answer and its items listing; every other request reaches the fake
    // as usual.
    server.intercept = [&](const FakeHttpRequest& r) -> std::optional<FakeHttpResponse> {
        if (r.path == "/2.0/folders/" + a)
            return FakeHttpResponse::json(200, {{"type", "folder"}, {"id", away}, {"name", "A"}});
        if (r.path != "/2.0/folders/" + a + "/items")
            return std::nullopt;
        // Builds a file entry with any JSON value as its size.
        const auto file = [](const QString& id, const QString& name, const QJsonValue& size) {
            return QJsonObject{{"type", "file"}, {"id", id}, {"name", name}, {"size", size}};
        };
        // Seven entries: two whose ids are not plain ids, and five whose sizes are too big,
        // exactly the largest qint64, negative, fractional, or a string.
        return FakeHttpResponse::json(
            200,
            {{"entries",
              QJsonArray{file(away, "evil", 1), QJsonObject{{"type", "folder"}, {"id", "1/2"}, {"name", "f"}},
                         file("7", "huge", 1e30), file("8", "max", qint64(9223372036854775807LL)),
                         file("9", "negative", -5), file("10", "half", 3.5), file("11", "text", "12")}}});
    };
    int code = -1;
    const auto folder = list(QString::fromUtf8(a), &code);
    ASSERT_EQ(code, BoxClient::kSuccess);
    // The folder keeps the id it was asked for, not the one its answer gave.
    EXPECT_EQ(folder->id, QString::fromUtf8(a));
    QStringList names;
    QList<qint64> sizes;
    for (const BoxEntry& e : folder->entries) {
        names << e.name;
        sizes << e.size;
    }
    EXPECT_EQ(names, QStringList({"huge", "max", "negative", "half", "text"}))
        << "ids that are not ids are dropped";
    // Only a whole, non-negative size that fits in qint64 is kept; 1e30, -5, 3.5 and the string
    // "12" all become -1.
    EXPECT_EQ(sizes, QList<qint64>({-1, 9223372036854775807LL, -1, -1, -1}));
    // No request followed the odd id: none went to revoke, and the last request was the items
    // listing.
    EXPECT_EQ(server.calls.filter("revoke").size(), 0);
    EXPECT_EQ(server.calls.last(), "GET /2.0/folders/" + QString::fromUtf8(a) + "/items");

    // A service that keeps answering "more": two markers by turns, then new ones without end.
    int pages = 0;
    bool fresh = false;
    server.intercept = [&](const FakeHttpRequest& r) -> std::optional<FakeHttpResponse> {
        if (r.path != "/2.0/folders/" + a + "/items")
            return std::nullopt;
        ++pages;
        // With fresh off, the markers go odd, even, odd, so the third page repeats the first
        // marker. With fresh on they are m1, m2 and so on, and never repeat.
        const QString marker = fresh ? QString("m%1").arg(pages) : QString(pages % 2 ? "odd" : "even");
        return FakeHttpResponse::json(
            200, {{"entries",
                   QJsonArray{QJsonObject{{"type", "file"}, {"id", QString::number(pages)}, {"name", "x"}}}},
                  {"next_marker", marker}});
    };
    // The repeated marker stops the listing after three requests, with kServerProblem.
    list(QString::fromUtf8(a), &code);
    EXPECT_EQ(code, BoxClient::kServerProblem);
    EXPECT_EQ(pages, 3) << "the marker came back";
    EXPECT_TRUE(last.message.contains("kept sending more")) << last.message.toStdString();
    fresh = true;
    pages = 0;
    // Markers that are new every time are cut off by the page cap, 40 here.
    client->maxListingPages = 40;
    list(QString::fromUtf8(a), &code);
    EXPECT_EQ(pages, 40);
    EXPECT_TRUE(last.message.contains("kept sending more")) << last.message.toStdString();
    pages = 0;
    // With one entry per page, the entry cap of 25 is reached before the page cap of 40.
    client->maxListingEntries = 25;
    list(QString::fromUtf8(a), &code);
    EXPECT_EQ(pages, 25);
    EXPECT_TRUE(last.message.contains("more than 25 entries")) << last.message.toStdString();
}

TEST_F(BoxClientTest, ADownloadThatNeverGetsReadyOrCannotBeWrittenLeavesTheFileAndSaysWhy) {
    signedIn();
    makeFile(remote("Guide.pdf"), pattern(300000));
    const QString id = server.idOf("Guide.pdf");
    // makeFile returns the path it wrote, which serves as the destination.
    const QString dest = makeFile(documents() + "/Guide.pdf", QByteArray("mine"));
    makeClient();

    // "Not ready yet" with a body of its own, every time: asked a few times, never written.
    server.intercept = [&](const FakeHttpRequest& r) -> std::optional<FakeHttpResponse> {
        if (r.path.endsWith("/content"))
            return FakeHttpResponse::text(202, "not yet").header("Retry-After", "0");
        return std::nullopt;
    };
    CloudResult result = downloadResult(id, dest);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.status, 202);
    EXPECT_TRUE(result.message.contains("not got the file ready")) << result.message.toStdString();
    // Six requests in all before the client gives up with the 202 status and a message. The local
    // file is unchanged and nothing else is left beside it.
    EXPECT_EQ(server.calls.filter("/content").size(), 6);
    EXPECT_EQ(readFile(dest), "mine");
    EXPECT_EQ(tree(documents()), QStringList({"Guide.pdf"}));

    // A disk that takes no more: the reason of the write, not a bare "Disk error.".
    server.intercept = nullptr;
    {
        // The limit lasts only for this block; the 300000-byte file is larger than its 100000.
        const FileSizeLimit full(100000);
        result = downloadResult(id, dest);
    }
    EXPECT_EQ(result.code, BoxClient::kDiskError);
    EXPECT_EQ(result.cause, CloudResult::Cause::LocalFile);
    EXPECT_TRUE(result.message.contains("could not be written") && result.message.contains("large"))
        << result.message.toStdString();
    // messageOf gives the result's own message when it has one.
    EXPECT_EQ(BoxClient::messageOf(result), result.message);
    EXPECT_EQ(readFile(dest), "mine");
    EXPECT_EQ(tree(documents()), QStringList({"Guide.pdf"}));
}

TEST_F(BoxClientTest, AnUploadSessionWithAPartSizeThatCannotBeFollowedEnds) {
    signedIn();
    makeClient().chunkedUploadFrom = 1024 * 1024;
    const QString source = makeFile(documents() + "/big.bin", pattern(2 * 1024 * 1024));
    // Part sizes that are too big for any count, zero, one, negative or fractional; each must end
    // the upload before any part is sent.
    for (const QJsonValue& partSize :
         {QJsonValue(1e30), QJsonValue(0), QJsonValue(1), QJsonValue(-8), QJsonValue(3.5)}) {
        // Answers only the session request, with endpoints under the fake's own address and this
        // round's part size.
        server.intercept = [&](const FakeHttpRequest& r) -> std::optional<FakeHttpResponse> {
            if (r.path != "/api/2.0/files/upload_sessions")
                return std::nullopt;
            const QString base = server.baseUrl().toString() + "api/2.0/files/upload_sessions/S1";
            return FakeHttpResponse::json(
                201, {{"id", "S1"},
                      {"part_size", partSize},
                      {"session_endpoints",
                       QJsonObject{{"upload_part", base}, {"commit", base + "/commit"}, {"abort", base}}}});
        };
        const CloudResult result = uploadResult(server.idOf(""), source);
        // Each unusable part size gives kServerProblem with a message that it cannot be followed.
        EXPECT_EQ(result.code, BoxClient::kServerProblem) << partSize.toDouble();
        EXPECT_TRUE(result.message.contains("cannot be followed")) << result.message.toStdString();
    }
    // No PUT was made, so no part was sent in any round.
    EXPECT_TRUE(server.calls.filter(QRegularExpression("^PUT ")).isEmpty());
}
