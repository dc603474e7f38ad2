/*
 * Exercises the library's HTTP file service through a real loopback client: listing, routing,
 * downloads with ranges, uploads, deletes and start/stop. The fixture builds one service per test
 * with no publisher and a staging folder under home. It starts the service lazily on the first
 * client() call, so a test can fill the documents folder and call loadFileList() before any
 * request. Helpers wrap the two POST shapes the page sends: a multipart upload under the field
 * newfile, and a form post carrying _method=delete. uploadsLeft() counts what remains in staging
 * so tests can check it was emptied.
 */
#include "Wi-Fi/LanshelfFileService.h"
#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "support/HttpTestClient.h"
#include "support/PagewickTest.h"

#include <QDir>
#include <QFile>

#include <QTcpServer>
#include <QUrl>
#include <sys/stat.h>

namespace {

class LanshelfFileServiceTest : public PagewickTest {
  protected:
    // Each test gets a fresh service, and the staging folder exists before it is handed to the
    // server.
    void SetUp() override {
        PagewickTest::SetUp();
        uploads = makeFolder(home() + "/uploads");
        service = std::make_unique<LanshelfFileService>(quint16(0));
        service->server().setPublisher(nullptr);
        service->server().setTemporaryFolder(uploads);
    }
    // The service is destroyed before the base teardown. The log capture is cleared because some
    // tests point it at a local QStringList that dies when the test ends.
    void TearDown() override {
        service.reset();
        fnd::Log::setCapture(nullptr);
        PagewickTest::TearDown();
    }
    // The service starts on first use, and only then is the client built, since the listening port
    // is read from the started server. After a stop() the next call starts it again and makes a
    // new client.
    HttpTestClient& client() {
        if (!service->isRunning()) {
            EXPECT_TRUE(service->start());
            m_client = std::make_unique<HttpTestClient>(service->server().listeningPort());
        }
        return *m_client;
    }
    QByteArray list() {
        const HttpTestReply r = client().get("/files");
        EXPECT_EQ(r.status, 200);
        return r.body;
    }
    HttpTestReply upload(const QByteArray& fileName, const QByteArray& content) {
        return client().post("/files", "multipart/form-data; boundary=----pw",
                             HttpTestClient::multipart("----pw", "newfile", fileName, content));
    }
    HttpTestReply remove(const QByteArray& encodedName) {
        return client().post("/files/" + encodedName, "application/x-www-form-urlencoded", "_method=delete");
    }
    // Hidden files are counted too, so a dot-named leftover in staging would still fail the check.
    int uploadsLeft() const { return int(QDir(uploads).entryList(QDir::Files | QDir::Hidden).size()); }
    QString doc(const QString& relative) const { return documents() + "/" + relative; }

    QString uploads;
    std::unique_ptr<LanshelfFileService> service;

  private:
    // Kept private so tests reach it only through client(), which makes sure the service is
    // running first.
    std::unique_ptr<HttpTestClient> m_client;
};

} // namespace

TEST_F(LanshelfFileServiceTest, ListBodyAndHeaders) {
    // body is the exact list text: single-quoted entries with a running id, parents before
    // children. folderIds holds the ids of folder entries, and a run is written as first-last. For
    // example, A, A/B and A/B/C at ids 0, 1 and 2 give "0-2".
    const struct {
        const char* what;
        QStringList files, folders;
        QByteArray body;
        QByteArray folderIds;
    } cases[] = {
        {"empty library", {}, {}, "[]", ""},
        {"only the private folder", {".Private/secret.pdf"}, {"Private/x"}, "[]", ""},
        {"quote escaped",
         {"Notes/Tom's list.pdf"},
         {},
         "[{'name':'Notes', 'id':0},{'name':'Notes/Tom\\'s list.pdf', 'id':1}]",
         "0"},
        {"other characters as they are",
         {QString::fromUtf8("a\"b\\c \u00e9\u6587.txt")},
         {},
         "[{'name':'a\"b\\c \xc3\xa9\xe6\x96\x87.txt', 'id':0}]",
         ""},
        {"iCloud itself hidden, its children listed",
         {"iCloud/n.txt"},
         {},
         "[{'name':'iCloud/n.txt', 'id':0}]",
         ""},
        {"private folder hidden in any case",
         {".private/a", "PRIVATE/b", "Privatefolder/c"},
         {},
         "[{'name':'Privatefolder', 'id':0},{'name':'Privatefolder/c', 'id':1}]",
         "0"},
        {"an empty folder is told from a file", {}, {"Empty"}, "[{'name':'Empty', 'id':0}]", "0"},
        {"nested folders as one run",
         {},
         {"A/B/C"},
         "[{'name':'A', 'id':0},{'name':'A/B', 'id':1},{'name':'A/B/C', 'id':2}]",
         "0-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds the documents tree from nothing and reloads the list, so one case's
        // files cannot leak into the next reply.
        fnd::FileOps::removeRecursively(documents());
        QDir().mkpath(documents());
        for (const QString& f : c.files)
            makeFile(doc(f), QByteArray("x"));
        for (const QString& f : c.folders)
            makeFolder(doc(f));
        service->loadFileList();
        const HttpTestReply r = client().get("/files");
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, c.body);
        // Content-Length is compared with the byte size of the body, so the case with é and a CJK
        // character checks UTF-8 bytes, not characters.
        EXPECT_EQ(r.header("Content-Length").toInt(), c.body.size());
        EXPECT_EQ(r.header("Content-Type"), "text/plain; charset=utf-8");
        EXPECT_EQ(r.header("Cache-Control"), "private, max-age=0, must-revalidate");
        EXPECT_EQ(r.header("X-Folder-Ids"), c.folderIds);
    }
}

TEST_F(LanshelfFileServiceTest, Routing) {
    makeFile(doc("Notes/a.pdf"), QByteArray("pdf!"));
    makeFile(doc("b.txt"), QByteArray("bee"));
    service->loadFileList();
    // The cases show the matching rules. The /files prefix ignores letter case and a query string.
    // A name after /files/ must be one percent-encoded segment: Notes%2Fa.pdf works, Notes/a.pdf
    // is 404. On a known route, methods other than GET and POST get 405, while unknown routes stay
    // 404.
    const struct {
        QByteArray method, path;
        int status;
    } cases[] = {
        {"GET", "/files", 200},
        {"GET", "/FILES", 200},
        {"GET", "/files?x", 200},
        {"GET", "/files/", 404},
        {"GET", "/files/Notes%2Fa.pdf", 200},
        {"GET", "/files/Notes/a.pdf", 404},
        {"GET", "/files/b.txt", 200},
        {"GET", "/Files.x/b.txt", 200},
        {"GET", "/files.json", 404},
        {"GET", "/Files.x", 404},
        {"HEAD", "/files", 405},
        {"PUT", "/files", 405},
        {"DELETE", "/files/b.txt", 405},
        {"OPTIONS", "/files.json", 404},
        {"GET", "/filesx", 404},
        {"GET", "/missing.html", 404},
        {"GET", "/", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.method + ' ' + c.path).toStdString());
        EXPECT_EQ(client().request(c.method, c.path).status, c.status);
    }
    EXPECT_EQ(client().get("/files/Notes%2Fa.pdf").body, "pdf!");
    EXPECT_EQ(client().post("/files", "application/x-www-form-urlencoded", "_method=delete").status, 404)
        << "a delete without a name is not covered";
    // b.txt still existing confirms that the unaddressed delete removed nothing.
    EXPECT_TRUE(QFile::exists(doc("b.txt")));
}

TEST_F(LanshelfFileServiceTest, ConfinementForDownloadAndDelete) {
    makeFile(doc(".Private/x"), QByteArray("private"));
    makeFile(doc("Private/x"), QByteArray("private"));
    makeFile(doc("a/keep.txt"), QByteArray("keep"));
    const QString outside = makeFile(home() + "/outside/x", QByteArray("outside"));
    // Three symbolic links inside documents: out leaves the library, hidden points into the
    // private folder and self loops back to the root. Each one must be refused.
    QFile::link(home() + "/outside", doc("out"));
    QFile::link(doc(".Private"), doc("hidden"));
    QFile::link(documents(), doc("self"));
    service->loadFileList();
    // The names cover private-folder spellings, parent and root escapes, dot segments, doubled
    // slashes, the three links and embedded NUL bytes.
    const QByteArray refused[] = {
        ".Private%2Fx",
        "Private%2Fx",
        "pRiVaTe%2Fx",
        "..%2Fx",
        "%2Fetc%2Fpasswd",
        ".%2F.Private%2Fx",
        "%2E",
        ".",
        "a%2F..%2F..%2Fx",
        "a%2F%2Fkeep.txt",
        "a%2F.%2Fkeep.txt",
        "out%2Fx",
        "out",
        "hidden%2Fx",
        "hidden",
        "self",
        "%00",
        "a%2Fkeep.txt%00",
    };
    for (const QByteArray& name : refused) {
        SCOPED_TRACE(name.constData());
        EXPECT_EQ(client().get("/files/" + name).status, 404);
        // The private folder is refused outright; other unusable names change nothing.
        const bool isPrivate =
            QByteArray(name).toLower().startsWith("private") || name.startsWith(".Private");
        EXPECT_EQ(remove(name).status, isPrivate ? 403 : 302);
    }
    EXPECT_EQ(readFile(doc(".Private/x")), "private");
    EXPECT_EQ(readFile(doc("Private/x")), "private");
    EXPECT_EQ(readFile(outside), "outside");
    EXPECT_EQ(readFile(doc("a/keep.txt")), "keep");
    // The link itself is still there, so deleting the name out removed neither the link nor its
    // target.
    EXPECT_TRUE(fnd::FileOps::exists(doc("out")));
    // self resolves to the documents root, which is still a directory, so that delete did not wipe
    // the library.
    EXPECT_TRUE(QFileInfo(documents()).isDir());
}

TEST_F(LanshelfFileServiceTest, DeleteRemovesFoldersAndRebuildsTheList) {
    makeFile(doc("Notes/a.pdf"), QByteArray("x"));
    service->loadFileList();
    const HttpTestReply r = remove("Notes%2Fa.pdf");
    EXPECT_EQ(r.status, 302);
    // A delete answers with a redirect to / and a small HTML body, the reply a plain browser form
    // follows.
    EXPECT_EQ(r.header("Location"), "/");
    EXPECT_EQ(r.body, "<html><body>You are being <a href=\"/\">redirected</a>.</body></html>");
    // Removing the only file leaves its now-empty parent Notes listed, so the folder itself is
    // deleted by a second call.
    EXPECT_EQ(list(), "[{'name':'Notes', 'id':0}]");
    // The _method value is matched whatever its letter case.
    EXPECT_EQ(client().post("/files/Notes", "application/x-www-form-urlencoded", "_method=DeLeTe").status,
              302);
    EXPECT_EQ(list(), "[]");
}

TEST_F(LanshelfFileServiceTest, TheLibrarysOwnFoldersAreNeverDeleted) {
    for (const char* name : {"Backup/old.pdf", "Recents/r.pdf", "Imported Docs/i.pdf", ".Private/p.pdf"})
        makeFile(doc(name), QByteArray("x"));
    service->loadFileList();
    for (const QByteArray name :
         {"Backup", "Recents", "Imported%20Docs", ".Private", ".PRIVATE", "private"}) {
        SCOPED_TRACE(name.constData());
        // The library's top-level folders get 403, and so does the private folder in any letter
        // case.
        EXPECT_EQ(remove(name).status, 403);
    }
    for (const char* name : {"Backup/old.pdf", "Recents/r.pdf", "Imported Docs/i.pdf", ".Private/p.pdf"})
        EXPECT_TRUE(QFile::exists(doc(name))) << name;
    // What they hold can still be deleted.
    EXPECT_EQ(remove("Backup%2Fold.pdf").status, 302);
    EXPECT_FALSE(QFile::exists(doc("Backup/old.pdf")));
    // Backup stays a directory after its file is removed, so deleting a child never takes the
    // protected parent with it.
    EXPECT_TRUE(QFileInfo(doc("Backup")).isDir());
}

TEST_F(LanshelfFileServiceTest, Uploads) {
    makeFile(doc("taken.pdf"), QByteArray("original"));
    const struct {
        QByteArray fileName;
        QString storedAs; // empty: nothing stored
    } cases[] = {
        {"../x.pdf", "x.pdf"},
        {"a/b.pdf", "b.pdf"},
        {"C:\\dir\\c.pdf", "c.pdf"},
        {"\xc3\xa9t\xc3\xa9.txt", QString::fromUtf8("\u00e9t\u00e9.txt")},
        {"..", {}},
        {".", {}},
        {"", {}},
        {"Private", {}},
        {".private", {}},
        {"dir/", {}},
        {"taken.pdf", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName.constData());
        // A full listing including hidden entries, taken before and after, proves that a refused
        // upload left no trace anywhere in documents.
        const QStringList before =
            QDir(documents()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const HttpTestReply r = upload(c.fileName, "content of " + c.fileName);
        // Every upload, stored or refused, gets the 302 that a plain form post expects.
        EXPECT_EQ(r.status, 302);
        EXPECT_EQ(uploadsLeft(), 0) << "temporary file removed";
        const QStringList after =
            QDir(documents()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (c.storedAs.isEmpty()) {
            EXPECT_EQ(after, before);
        } else {
            EXPECT_EQ(readFile(doc(c.storedAs)), "content of " + c.fileName);
            // The stored name must show both in the service's own list and in the /files reply, so
            // the list is rebuilt after each stored upload.
            EXPECT_TRUE(service->fileList().contains(c.storedAs)) << "list rebuilt";
            EXPECT_TRUE(list().contains(c.storedAs.toUtf8()));
        }
    }
    // The upload of the same name was refused, so the existing file keeps its first content.
    EXPECT_EQ(readFile(doc("taken.pdf")), "original");
}

TEST_F(LanshelfFileServiceTest, ThePageIsAnsweredWithEachUploadsOutcome) {
    makeFile(doc("taken.pdf"), QByteArray("original"));
    const struct {
        QByteArray fileName;
        int status;
        QByteArray body;
    } cases[] = {
        {"fresh.pdf", 201, R"({"stored":"fresh.pdf"})"},
        {"../up.pdf", 201, R"({"stored":"up.pdf"})"},
        {"taken.pdf", 409,
         R"({"name":"taken.pdf","refused":"An item named \"taken.pdf\" is already in the library; it was not replaced."})"},
        {"Private", 400,
         R"({"name":"Private","refused":"The name \"Private\" cannot be used in the library."})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName.constData());
        // With Accept: application/json the same upload gets a status per outcome, each with a
        // JSON body: 201 with the stored name, 409 when the name is taken and 400 when it cannot
        // be used.
        const HttpTestReply r = client().post(
            "/files", "multipart/form-data; boundary=----pw",
            HttpTestClient::multipart("----pw", "newfile", c.fileName, "bytes of " + c.fileName),
            {{"Accept", "application/json"}});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        EXPECT_TRUE(r.header("Content-Type").startsWith("application/json"));
        EXPECT_EQ(uploadsLeft(), 0);
    }
    EXPECT_EQ(readFile(doc("taken.pdf")), "original");
    EXPECT_EQ(readFile(doc("up.pdf")), "bytes of ../up.pdf");

    // A form post that names a file of its own choosing gets nothing moved, and is told so.
    const QString victim = makeFile(home() + "/victim.txt", QByteArray("mine"));
    const HttpTestReply r = client().post("/files", "application/x-www-form-urlencoded",
                                          "newfile=stolen.txt&tmpfilename=" + QUrl::toPercentEncoding(victim),
                                          {{"Accept", "application/json"}});
    // The form carries no file part at all, so the JSON reply is a 400 and victim.txt is
    // untouched.
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(r.body.contains("No file arrived"));
    EXPECT_EQ(readFile(victim), "mine");
}

TEST_F(LanshelfFileServiceTest, UploadAcrossFileSystemsAndInjectedTemporaryPaths) {
    // With cross-device handling forced, the upload must still arrive in documents and leave
    // staging empty.
    fnd::FileOps::setForceCrossDevice(true);
    EXPECT_EQ(upload("moved.pdf", "across").status, 302);
    EXPECT_EQ(readFile(doc("moved.pdf")), "across");
    EXPECT_EQ(uploadsLeft(), 0);

    // A peer naming a path of its own must not get it moved into (or removed from) anywhere.
    const QString victim = makeFile(home() + "/victim.txt", QByteArray("mine"));
    // tmpfilename names a file outside staging, sent once as a urlencoded form and once as a
    // multipart field. Both still get 302, but victim.txt is kept and no stolen.txt appears.
    const QByteArray form = "newfile=stolen.txt&tmpfilename=" + QUrl::toPercentEncoding(victim);
    EXPECT_EQ(client().post("/files", "application/x-www-form-urlencoded", form).status, 302);
    const QByteArray multipartForm =
        "--B\r\nContent-Disposition: form-data; name=\"tmpfilename\"\r\n\r\n" + victim.toUtf8() +
        "\r\n--B\r\nContent-Disposition: form-data; name=\"newfile\"\r\n\r\nstolen.txt\r\n--B--\r\n";
    EXPECT_EQ(client().post("/files", "multipart/form-data; boundary=B", multipartForm).status, 302);
    EXPECT_EQ(readFile(victim), "mine");
    EXPECT_FALSE(QFile::exists(doc("stolen.txt")));
}

TEST_F(LanshelfFileServiceTest, DownloadsAndRanges) {
    makeFile(doc("data.bin"), QByteArray("0123456789"));
    makeFile(doc("empty.txt"), QByteArray());
    makeFolder(doc("folder"));
    service->loadFileList();
    const HttpTestReply whole = client().get("/files/data.bin");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, "0123456789");
    EXPECT_TRUE(whole.header("Content-Disposition").startsWith("attachment"));
    // A byte range is inclusive, so bytes=0-3 returns the four bytes 0123 with status 206.
    const HttpTestReply part = client().get("/files/data.bin", {{"Range", "bytes=0-3"}});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, "0123");
    // An empty file, a folder and a missing name all answer 404.
    EXPECT_EQ(client().get("/files/empty.txt").status, 404);
    EXPECT_EQ(client().get("/files/folder").status, 404);
    EXPECT_EQ(client().get("/files/missing").status, 404);
}

TEST_F(LanshelfFileServiceTest, WithoutDelegateListAndShowAre404UploadAndDeleteAre503) {
    makeFile(doc("a.txt"), QByteArray("a"));
    // Without a delegate, reads act as if nothing exists, while writes report the service
    // unavailable.
    service->setFileResourceDelegate(nullptr);
    EXPECT_EQ(client().get("/files").status, 404);
    EXPECT_EQ(client().get("/files/a.txt").status, 404);
    EXPECT_EQ(upload("b.txt", "b").status, 503);
    EXPECT_EQ(remove("a.txt").status, 503);
    EXPECT_TRUE(QFile::exists(doc("a.txt")));
    // Even the refused upload must have its staged file removed.
    EXPECT_EQ(uploadsLeft(), 0);
}

TEST_F(LanshelfFileServiceTest, ServesOnlyWhileStartedAndReportsATakenPort) {
    EXPECT_EQ(client().get("/").status, 200);
    const quint16 port = service->server().listeningPort();
    service->stop();
    // After stop() nothing answers on the port, so the client reports status 0.
    EXPECT_EQ(HttpTestClient(port).get("/").status, 0);

    // holder keeps listening on its port, so the second service cannot bind there. Its start()
    // must fail and log exactly one start error.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    LanshelfFileService blocked(holder.serverPort());
    blocked.server().setPublisher(nullptr);
    QStringList log;
    fnd::Log::setCapture(&log);
    EXPECT_FALSE(blocked.start());
    EXPECT_EQ(log.filter("Error starting HTTP Server: ").size(), 1) << log.join('\n').toStdString();
    // Even when not started, addressLine gives either the not-reachable text or a URL ending in
    // the configured port.
    EXPECT_TRUE(blocked.addressLine() == "HTTP:// not reachable" ||
                blocked.addressLine().endsWith(":" + QString::number(holder.serverPort())));
}

TEST_F(LanshelfFileServiceTest, AddressLineAndPage) {
    // An empty host gives the not-reachable text; otherwise the host and port form an http URL.
    EXPECT_EQ(LanshelfFileService::addressLine("", 8080), "HTTP:// not reachable");
    EXPECT_EQ(LanshelfFileService::addressLine("192.168.1.4", 8080), "http://192.168.1.4:8080");
    EXPECT_EQ(LanshelfFileService(quint16(8080)).addressLine().endsWith(":8080") ||
                  LanshelfFileService(quint16(8080)).addressLine() == "HTTP:// not reachable",
              true);
    // The page comes from the resources through <home>/tmp/docroot.
    EXPECT_TRUE(QFileInfo(fnd::Paths::tmp() + "/docroot").isSymLink());
    const HttpTestReply page = client().get("/");
    EXPECT_EQ(page.status, 200);
    QFile resource(":/docroot/index.html");
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    // The root page must be byte for byte the bundled index.html resource.
    EXPECT_EQ(page.body, resource.readAll());
}

TEST_F(LanshelfFileServiceTest, UploadsStageBesideDocumentsAndAreRenamedIntoPlace) {
    // This service keeps its default staging folder, so the test checks where uploads land by
    // default.
    LanshelfFileService fresh(quint16(0));
    fresh.server().setPublisher(nullptr);
    const QString staging = fresh.server().temporaryFolder();
    EXPECT_EQ(staging, LanshelfFileService::uploadFolder());
    EXPECT_TRUE(fnd::FileOps::isStrictlyInside(fnd::Paths::tmp(), staging));
    ASSERT_TRUE(fresh.start());
    struct stat folder {
    }, docs{};
    ASSERT_EQ(::stat(QFile::encodeName(staging).constData(), &folder), 0);
    ASSERT_EQ(::stat(QFile::encodeName(documents()).constData(), &docs), 0);
    // The same st_dev for staging and documents means both are on one file system.
    EXPECT_EQ(folder.st_dev, docs.st_dev) << "the final step is a rename, never a copy";

    HttpTestClient client(fresh.server().listeningPort());
    EXPECT_EQ(client
                  .post("/files", "multipart/form-data; boundary=----pw",
                        HttpTestClient::multipart("----pw", "newfile", "staged.pdf", "staged"))
                  .status,
              302);
    EXPECT_EQ(readFile(doc("staged.pdf")), "staged");
    // Staging must be empty after the upload, so nothing is left behind once the file is in place.
    EXPECT_TRUE(QDir(staging).isEmpty());
}

TEST_F(LanshelfFileServiceTest, PeerNamesAreEscapedInTheLog) {
    QStringList log;
    fnd::Log::setCapture(&log);
    // The name holds an ESC control byte. Uploading it again hits the taken-name refusal, which
    // logs the name the peer sent.
    makeFile(doc("taken\x1b[2J.pdf"), QByteArray("original"));
    EXPECT_EQ(upload("taken\x1b[2J.pdf", "new").status, 302);
    // The .. upload adds a second refusal line to the log.
    EXPECT_EQ(upload("..", "x").status, 302);
    EXPECT_EQ(readFile(doc("taken\x1b[2J.pdf")), "original");
    ASSERT_FALSE(log.isEmpty());
    for (const QString& line : log) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.contains(QChar(0x1b)) || line.contains(QLatin1Char('\r')) ||
                     line.contains(QLatin1Char('\n')));
    }
    EXPECT_FALSE(log.filter("taken\\u001b[2J.pdf").isEmpty()) << log.join('\n').toStdString();
}
