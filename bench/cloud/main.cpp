// Cloud transfer throughput: each client against curl on the same local fake server, in
// the same run. The server runs on its own thread so neither side shares a loop with it.
// Prints seconds, MB/s and the peak resident memory of the client's runs, then
// "ratio: N.NN" (ours / curl) for download and upload.
#include "BenchTools.h"
#include "BoxBench.h"
#include "cloud/DropboxClient.h"
#include "cloud/DropboxSession.h"
#include "foundation/Keychain.h"
#include "support/MemoryCredentialBackend.h"
#include "support/fakes/FakeDropboxServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using bench::kSize;
using bench::makeBigFile;
using bench::residentBytes;
using bench::runCurl;

// Runs the event loop until the client reports the end; records the peak memory meanwhile.
struct Waiter : DropboxClientDelegate {
    QEventLoop loop;
    bool ok = false;
    QString error;
    void clientLoadedFile(DropboxClient*, const QString&) override { finish(true, {}); }
    void clientLoadFileFailed(DropboxClient*, const DropboxError& e) override { finish(false, e.message); }
    void clientUploadedFile(DropboxClient*, const QString&, const QString&, const DropboxEntry&) override {
        finish(true, {});
    }
    void clientUploadFileFailed(DropboxClient*, const DropboxError& e) override { finish(false, e.message); }
    void finish(bool success, const QString& message) {
        ok = success;
        error = message;
        loop.quit();
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    fnd::Keychain::setBackend(std::make_shared<MemoryCredentialBackend>());

    // The server and its thread.
    QThread serverThread;
    QObject onServerThread;
    onServerThread.moveToThread(&serverThread);
    serverThread.start();
    std::unique_ptr<FakeDropboxServer> server;
    QString access, refresh;
    QMetaObject::invokeMethod(
        &onServerThread,
        [&] {
            server = std::make_unique<FakeDropboxServer>();
            server->start();
            access = server->grantTokens(&refresh);
        },
        Qt::BlockingQueuedConnection);
    const auto stopServer = [&] {
        QMetaObject::invokeMethod(
            &onServerThread, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    };
    if (!server || server->http().port() == 0) {
        std::printf("the fake server did not start\n");
        stopServer();
        return 1;
    }
    const QString base = server->baseUrl().toString();
    std::printf("making a 1 GiB file...\n");
    if (!makeBigFile(server->root() + QStringLiteral("/big.bin")) ||
        !QFile::copy(server->root() + QStringLiteral("/big.bin"),
                     work.path() + QStringLiteral("/source.bin"))) {
        std::printf("could not make the test file\n");
        stopServer();
        return 1;
    }

    fnd::Keychain::set(QStringLiteral("DropboxUserIds"), server->accountId());
    fnd::Keychain::set(
        QStringLiteral("DropboxToken:") + server->accountId(),
        QStringLiteral("{\"access_token\":\"%1\",\"refresh_token\":\"%2\"}").arg(access, refresh));
    DropboxSession session(QStringLiteral("testkey"), QStringLiteral("secret"), DropboxSession::kRootDropbox);
    server->configure(session);
    DropboxClient client(&session);
    Waiter waiter;
    client.setDelegate(&waiter);

    qint64 peak = 0;
    QTimer sampler;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentBytes()); });

    const auto timed = [&](const std::function<void()>& start) {
        QElapsedTimer t;
        t.start();
        peak = residentBytes();
        sampler.start();
        start();
        waiter.loop.exec();
        sampler.stop();
        return t.nsecsElapsed() / 1e9;
    };
    const auto report = bench::report;

    std::printf("resident before the runs: %.1f MB\n", residentBytes() / 1048576.0);
    // Download.
    const QString ourCopy = work.path() + QStringLiteral("/ours.bin");
    const double downOurs = timed([&] { client.loadFile(QStringLiteral("/big.bin"), ourCopy); });
    const qint64 downPeak = peak;
    if (!waiter.ok || QFileInfo(ourCopy).size() != kSize)
        std::printf("client download failed: %s\n", qPrintable(waiter.error));
    const double downCurl =
        runCurl({QStringLiteral("-sS"), QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("-H"),
                 QStringLiteral("Authorization: Bearer ") + access, QStringLiteral("-H"),
                 QStringLiteral("Dropbox-API-Arg: {\"path\":\"/big.bin\"}"), QStringLiteral("-H"),
                 QStringLiteral("Content-Type: application/octet-stream"), QStringLiteral("-o"),
                 work.path() + QStringLiteral("/curl.bin"), base + QStringLiteral("/2/files/download")});
    QFile::remove(ourCopy);
    QFile::remove(work.path() + QStringLiteral("/curl.bin"));
    report("download (client)", downOurs);
    report("download (curl)", downCurl);
    std::printf("download peak memory: %.1f MB\n", downPeak / 1048576.0);

    // Upload: the client in its session chunks, curl in one request.
    const QString source = work.path() + QStringLiteral("/source.bin");
    const double upOurs =
        timed([&] { client.uploadFile(QStringLiteral("ours.bin"), QStringLiteral("/"), {}, source); });
    const qint64 upPeak = peak;
    if (!waiter.ok || QFileInfo(server->root() + QStringLiteral("/ours.bin")).size() != kSize)
        std::printf("client upload failed: %s\n", qPrintable(waiter.error));
    const double upCurl = runCurl(
        {QStringLiteral("-sS"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-X"),
         QStringLiteral("POST"), QStringLiteral("-H"), QStringLiteral("Authorization: Bearer ") + access,
         QStringLiteral("-H"), QStringLiteral("Dropbox-API-Arg: {\"path\":\"/curl.bin\",\"mode\":\"add\"}"),
         QStringLiteral("-H"), QStringLiteral("Content-Type: application/octet-stream"), QStringLiteral("-T"),
         source, base + QStringLiteral("/2/files/upload")});
    report("upload (client)", upOurs);
    report("upload (curl)", upCurl);
    std::printf("upload peak memory: %.1f MB\n", upPeak / 1048576.0);

    stopServer();
    std::printf("ratio: %.2f\n", downOurs / downCurl);
    std::printf("ratio: %.2f\n", upOurs / upCurl);
    return runBoxBench(work.path()) ? 0 : 1;
}
