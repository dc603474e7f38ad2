/*
 * Times a kSize download and upload through BoxClient, then against curl, on a fake Box server.
 * The server is built, used and destroyed on its own thread through blocking queued calls. The
 * client runs on the calling thread in a nested event loop, and each client run records its peak
 * resident memory by sampling every 20 ms. The fake gets the test file in its root and the client
 * gets its tokens through the keychain. Each direction runs the client first and curl second, and
 * the two ratios are printed after the server stops.
 */
#include "BoxBench.h"

#include "BenchTools.h"
#include "cloud/BoxClient.h"
#include "cloud/BoxSession.h"
#include "foundation/Keychain.h"
#include "support/fakes/FakeBoxServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

bool runBoxBench(const QString& work) {
    using bench::kSize;
    QThread serverThread;
    QObject onServerThread;
    onServerThread.moveToThread(&serverThread);
    serverThread.start();
    std::unique_ptr<FakeBoxServer> server;
    QString access, refresh, fileId, folderId;
    // Blocking queued calls run the lambda on serverThread and wait for it to finish. So the
    // server's objects belong to that thread, and server, access and refresh are set before the
    // next lines read them.
    QMetaObject::invokeMethod(
        &onServerThread,
        [&] {
            server = std::make_unique<FakeBoxServer>();
            server->start();
            access = server->grantTokens(&refresh);
        },
        Qt::BlockingQueuedConnection);
    const auto onServer = [&](const std::function<void()>& fn) {
        QMetaObject::invokeMethod(&onServerThread, fn, Qt::BlockingQueuedConnection);
    };
    const auto stopServer = [&] {
        // The server is destroyed on its own thread before that thread quits; in the other order,
        // the blocking call would wait on a stopped thread forever.
        onServer([&] { server.reset(); });
        serverThread.quit();
        serverThread.wait();
    };
    // A null server or port 0 means the fake is not listening; the server thread must still be
    // stopped before returning.
    if (!server || server->http().port() == 0) {
        std::printf("the fake Box server did not start\n");
        stopServer();
        return false;
    }
    std::printf("Box: making a 1 GiB file...\n");
    if (!bench::makeBigFile(server->root() + QStringLiteral("/big.bin"))) {
        std::printf("could not make the test file\n");
        stopServer();
        return false;
    }
    onServer([&] {
        fileId = server->idOf(QStringLiteral("big.bin"));
        // idOf with an empty name yields the folder id that the upload uses as its parent.
        folderId = server->idOf(QString());
    });
    const QString base = server->baseUrl().toString(QUrl::StripTrailingSlash);

    fnd::Keychain::set(
        QStringLiteral("BoxAccount"),
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("user"), server->login()},
                                                    {QStringLiteral("access_token"), access},
                                                    {QStringLiteral("refresh_token"), refresh}})
                              .toJson(QJsonDocument::Compact)));
    BoxSession session(QStringLiteral("boxclient"), QStringLiteral("boxsecret"));
    server->configure(session);
    BoxClient client(&session);

    QEventLoop loop;
    int code = -1;
    qint64 peak = 0;
    QTimer sampler;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, bench::residentBytes()); });
    // Resets peak to the current resident size and code to -1, starts the 20 ms sampler, starts
    // the transfer, and blocks in loop until finish quits it. The seconds cover that whole run of
    // the loop.
    const auto timed = [&](const std::function<void()>& start) {
        QElapsedTimer t;
        t.start();
        peak = bench::residentBytes();
        sampler.start();
        code = -1;
        start();
        loop.exec();
        sampler.stop();
        return t.nsecsElapsed() / 1e9;
    };
    const auto finish = [&](int c) {
        code = c;
        loop.quit();
    };

    // Download: the client through the signed address, curl following the redirect.
    const QString ourCopy = work + QStringLiteral("/box-ours.bin");
    const double downOurs = timed([&] { client.download(fileId, ourCopy, {}, finish); });
    // Copied now, because the upload's timed call resets peak.
    const qint64 downPeak = peak;
    // A failed run is printed, but its time is still reported below.
    if (code != BoxClient::kSuccess || QFileInfo(ourCopy).size() != kSize)
        std::printf("Box client download failed: %s\n", qPrintable(BoxClient::readableError(code)));
    const double downCurl =
        bench::runCurl({QStringLiteral("-sS"), QStringLiteral("-L"), QStringLiteral("-H"),
                        QStringLiteral("Authorization: Bearer ") + access, QStringLiteral("-o"),
                        work + QStringLiteral("/box-curl.bin"),
                        base + QStringLiteral("/2.0/files/") + fileId + QStringLiteral("/content")});
    QFile::remove(ourCopy);
    QFile::remove(work + QStringLiteral("/box-curl.bin"));
    bench::report("Box download (client)", downOurs);
    bench::report("Box download (curl)", downCurl);
    std::printf("Box download peak memory: %.1f MB\n", downPeak / 1048576.0);

    // Upload: the client in session parts, curl in one multipart request.
    const QString source = work + QStringLiteral("/source.bin");
    const double upOurs = timed(
        [&] { client.upload(folderId, source, QStringLiteral("ours.bin"), QStringLiteral("bin"), finish); });
    const qint64 upPeak = peak;
    if (code != BoxClient::kSuccess ||
        QFileInfo(server->root() + QStringLiteral("/ours.bin")).size() != kSize)
        std::printf("Box client upload failed: %s\n", qPrintable(BoxClient::readableError(code)));
    const double upCurl = bench::runCurl(
        {QStringLiteral("-sS"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-H"),
         QStringLiteral("Authorization: Bearer ") + access, QStringLiteral("-F"),
         QStringLiteral("attributes={\"name\":\"curl.bin\",\"parent\":{\"id\":\"%1\"}}").arg(folderId),
         QStringLiteral("-F"), QStringLiteral("file=@") + source,
         base + QStringLiteral("/api/2.0/files/content")});
    if (QFileInfo(server->root() + QStringLiteral("/curl.bin")).size() != kSize)
        std::printf("curl upload did not arrive whole\n");
    bench::report("Box upload (client)", upOurs);
    bench::report("Box upload (curl)", upCurl);
    std::printf("Box upload peak memory: %.1f MB\n", upPeak / 1048576.0);

    stopServer();
    // A ratio above 1 means the client was slower: 12 s against 10 s prints 1.20.
    std::printf("ratio: %.2f\n", downOurs / downCurl);
    std::printf("ratio: %.2f\n", upOurs / upCurl);
    return true;
}
