// The download queue against curl: 100 files of 10 MB from the local SugarSync fake
// (on its own thread), fetched one after the other through the queue, then by curl in
// turn with the same token. Prints both times and the longest stall of the event loop while
// the queue ran, then "ratio: N.NN" (queue / curl). `--quick`: 3 files of 1 MB.
#include "BenchStall.h"
#include "cloud/SugarSyncConnector.h"
#include "foundation/Paths.h"
#include "shell/MTAppDelegate.h"
#include "support/fakes/FakeSugarSyncServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Changed to 3 by `--quick` before any file is made; makeFile and the size checks read it, so the
// change must come first.
int kFiles = 100;                  // 3 with --quick
qint64 kSize = 10LL * 1024 * 1024; // 1 MB with --quick

// Fills one 1 MiB block with a byte pattern shifted by `seed`, so each file differs, then writes
// that block until `kSize` is reached. Only whole blocks are written, so the size comes out exact
// because 10 MiB and 1 MiB are both whole multiples of the block.
bool makeFile(const QString& path, int seed) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 i = 0; i < block.size(); ++i)
        block[i] = char((i * 131 + seed) & 0xff);
    for (qint64 written = 0; written < kSize; written += block.size())
        if (f.write(block) != block.size())
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, which is when the platform is chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--quick"))) {
        kFiles = 3;
        kSize = qint64(1) << 20;
    }
    QTemporaryDir home;
    fnd::Paths::setHome(home.path());
    QDir().mkpath(fnd::Paths::documents());

    // A plain QObject moved to the server thread is the target for invokeMethod, so the lambda,
    // and the server it creates, run on that thread.
    QThread serverThread;
    QObject onServerThread;
    onServerThread.moveToThread(&serverThread);
    serverThread.start();
    std::unique_ptr<FakeSugarSyncServer> server;
    QStringList urls;
    bool made = true;
    std::printf("making %d files of 10 MB...\n", kFiles);
    // BlockingQueuedConnection makes main wait until the server is up and `urls` and `made` are
    // filled.
    QMetaObject::invokeMethod(
        &onServerThread,
        [&] {
            server = std::make_unique<FakeSugarSyncServer>();
            server->start();
            for (int i = 0; i < kFiles && made; ++i) {
                const QString name = QStringLiteral("f%1.bin").arg(i);
                made = makeFile(server->briefcase() + QLatin1Char('/') + name, i);
                urls << server->fileUrl(name).toString() + QStringLiteral("/data");
            }
        },
        Qt::BlockingQueuedConnection);
    // The server is destroyed on its own thread, and that thread is still running at that point;
    // only then is the thread quit and joined.
    const auto stopServer = [&] {
        QMetaObject::invokeMethod(
            &onServerThread, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    };
    // A port of 0 is taken to mean the fake server is not listening.
    if (!made || !server || server->http().port() == 0) {
        std::printf("the fake server did not start\n");
        stopServer();
        return 1;
    }

    MTAppDelegate state;
    state.sugarSyncClient = server->makeConnector();
    QEventLoop loop;
    QString signInError = QStringLiteral("no answer");
    // The callback's message is empty on success; it also ends the local loop, so main blocks here
    // until sign-in answers.
    state.sugarSyncClient->signIn(server->user, server->password, nullptr, [&](const CloudResult& r) {
        signInError = r.message;
        loop.quit();
    });
    loop.exec();
    if (!signInError.isEmpty()) {
        std::printf("sign-in failed: %s\n", qPrintable(signInError));
        stopServer();
        return 1;
    }
    // The Authorization header the connector would send is copied out, so curl presents the same
    // credentials.
    const QString token =
        QString::fromUtf8(state.sugarSyncClient->requestFor(QUrl(urls.first())).rawHeader("Authorization"));

    // Through the queue.
    const QString docs = fnd::Paths::documents();
    // The clock starts before enqueueing, so the queue's time includes adding the links.
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kFiles; ++i)
        state.addDownloadLink({urls.at(i), docs + QStringLiteral("/q%1.bin").arg(i)});
    QTimer poll;
    // The loop ends once nothing runs and the index has passed the last link; with 3 files that
    // means an index of at least 3.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!state.isDownLoadRunning && state.intIndexToDownload >= kFiles)
            loop.quit();
    });
    poll.start(5);
    // The watch spans only the queue's loop, not the curl part.
    bench::StallWatch watch;
    watch.start();
    loop.exec();
    watch.stop();
    const double ours = t.nsecsElapsed() / 1e9;
    int failed = 0;
    // A link counts as failed if it is flagged or its file is not exactly `kSize` bytes.
    for (const DownloadLink& link : state.arrDownloadLink)
        failed += link.failed || QFileInfo(link.filePath).size() != kSize;
    if (failed)
        std::printf("%d queue downloads failed\n", failed);

    // curl, one file after the other.
    t.restart();
    for (int i = 0; i < kFiles; ++i) {
        // `-f` makes curl exit nonzero on an HTTP error, which counts as a failure. Each process
        // is awaited, so the downloads run strictly one after another.
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("-f"), QStringLiteral("-H"),
                                            QStringLiteral("Authorization: ") + token, QStringLiteral("-o"),
                                            docs + QStringLiteral("/c%1.bin").arg(i), urls.at(i)});
        curl.waitForFinished(-1);
        if (curl.exitCode() != 0) {
            std::printf("curl failed: %s\n", curl.readAllStandardError().constData());
            ++failed;
        }
    }
    const double theirs = t.nsecsElapsed() / 1e9;
    stopServer();
    // For example, 100 × 10 MiB gives 1000 MB, and 3 × 1 MiB gives 3 MB.
    const double mb = kFiles * kSize / 1048576.0;
    std::printf("queue  %7.2f s %8.1f MB/s\n", ours, mb / ours);
    std::printf("curl   %7.2f s %8.1f MB/s\n", theirs, mb / theirs);
    std::printf("queue: longest loop stall %.1f ms\n", watch.longestMs());
    // Above 1 means the queue was slower than curl.
    std::printf("ratio: %.2f\n", ours / theirs);
    // A failure on either side, queue or curl, makes the exit code 1.
    return failed ? 1 : 0;
}
