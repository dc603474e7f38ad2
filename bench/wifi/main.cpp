// Wi-Fi transfer throughput: our server against nginx on loopback, the same file and the
// same client (curl). Also a mode that shows the Wi-Fi screen offscreen and serves a home
// folder for manual checks.
#include "BenchFiles.h"
#include "BenchQuick.h"
#include "BenchStall.h"
#include "Wi-Fi/LanshelfFileService.h"
#include "Wi-Fi/LanshelfViewController.h"
#include "foundation/Paths.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using bench::residentBytes;

namespace {

// One stream on stdout for every report line; Qt::endl flushes it, and the final out.flush()
// flushes the ratio lines.
QTextStream out(stdout);

// Runs the processes at once and waits on the event loop (our server lives on it).
double runAll(const QList<QStringList>& commands, QStringList* outputs = nullptr) {
    // Each process is owned here and deleted only after its output has been read once all have
    // finished.
    QList<QProcess*> procs;
    QElapsedTimer clock;
    clock.start();
    // Counts the processes still running; each finished signal takes one off, and the last quits
    // the loop: with two commands it goes 2, 1, 0, then quits.
    int running = int(commands.size());
    QEventLoop loop;
    for (const QStringList& c : commands) {
        auto* p = new QProcess;
        // The captured counter and loop are locals of this call; the processes, and with them
        // these connections, are deleted before it returns.
        QObject::connect(p, &QProcess::finished, [&] {
            if (--running == 0)
                loop.quit();
        });
        p->start(c.first(), c.mid(1));
        procs << p;
    }
    // With an empty command list the count is already 0, the loop is never entered and the time is
    // close to zero.
    if (running > 0)
        loop.exec();
    // Wall time from the first start to the last finish, process start-up included.
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    for (QProcess* p : procs) {
        if (outputs)
            *outputs << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        delete p;
    }
    return seconds;
}

QStringList curlGet(const QString& url) {
    // The body goes to /dev/null, and -w prints three space-separated fields: status, bytes
    // received, total seconds, such as "200 16777216 0.042".
    return {"curl", "-s", "-o", "/dev/null", "-w", "%{http_code} %{size_download} %{time_total}", url};
}

// Best of `rounds` timed downloads, as curl measured them.
double bestDownload(const QString& url, qint64 expected, int rounds) {
    // Starts high so the first round always replaces it.
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        QStringList o;
        runAll({curlGet(url)}, &o);
        // value() returns an empty string for a missing field, so a short or empty line fails the
        // check below instead of indexing past the end.
        const QStringList f = o.value(0).split(' ');
        // Status and size must both match, so a truncated transfer fails; a single bad round ends
        // the whole measurement with -1.
        if (f.value(0) != "200" || f.value(1).toLongLong() != expected) {
            out << "download failed: " << url << " -> " << o.value(0) << Qt::endl;
            return -1;
        }
        // curl's own total time is used, not runAll's wall clock, so starting curl is not counted.
        best = std::min(best, f.value(2).toDouble());
    }
    return best;
}

quint16 freePort() {
    QTcpServer s;
    // Port 0 lets the system pick a free port; the listener closes when s goes out of scope,
    // leaving only the number.
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

class Nginx {
  public:
    bool start(const QString& dir, const QString& root, quint16 port) {
        // Every temporary path in the config points at this folder, so the server writes only
        // under dir.
        QDir().mkpath(dir + "/body");
        const QString conf = dir + "/nginx.conf";
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // Workers started by root would otherwise drop to an account that cannot read the home.
        QTextStream(&f)
            << (geteuid() == 0 ? "user root;\n" : "") << "daemon off;\nworker_processes 1;\npid " << dir
            << "/nginx.pid;\nerror_log " << dir
            << "/error.log;\nevents { worker_connections 1024; }\nhttp {\n  access_log off;\n  sendfile on;\n"
            << "  tcp_nopush on;\n  client_body_temp_path " << dir << "/body;\n  proxy_temp_path " << dir
            << "/body;\n  fastcgi_temp_path " << dir << "/body;\n  uwsgi_temp_path " << dir
            << "/body;\n  scgi_temp_path " << dir << "/body;\n  server {\n    listen 127.0.0.1:" << port
            << ";\n    root " << root << ";\n  }\n}\n";
        // Closed before the server starts so the whole config is on disk when it reads it.
        f.close();
        // -p and -e keep the prefix and error log under dir; with "daemon off" the server stays a
        // child of m_process, so terminate reaches it.
        m_process.start("/usr/sbin/nginx", {"-e", dir + "/error.log", "-p", dir, "-c", conf});
        if (!m_process.waitForStarted(5000))
            return false;
        // Ready when it answers.
        for (int i = 0; i < 100; ++i) {
            QStringList o;
            // curl prints "000" when no connection was made; any real status, even 404, means the
            // server is listening.
            runAll({{"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}",
                     QStringLiteral("http://127.0.0.1:%1/").arg(port)}},
                   &o);
            if (o.value(0) != "000")
                return true;
            // Up to 100 tries 50 ms apart, about 5 s plus curl's own time, before giving up.
            QThread::msleep(50);
        }
        return false;
    }
    ~Nginx() {
        if (m_process.state() != QProcess::NotRunning) {
            // On Unix, terminate sends SIGTERM; the wait lasts up to 5 s.
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }

  private:
    QProcess m_process;
};

// The Wi-Fi screen on an offscreen window: it serves for as long as it is shown.
int serve(quint16 port, const QString& home) {
    // The home must be set before the screen is built; the folder printed below is documents()
    // under it.
    if (!fnd::Paths::setHome(home)) {
        out << "cannot use home " << home << Qt::endl;
        return 1;
    }
    // Set before the screen is constructed.
    qputenv("PAGEWICK_WIFI_PORT", QByteArray::number(port));
    ui::Window window;
    auto screen = std::make_unique<LanshelfViewController>();
    // A raw pointer is kept because the screen's ownership moves into the navigation controller
    // and the window.
    LanshelfViewController* shown = screen.get();
    window.setRootViewController(std::make_unique<ui::NavigationController>(std::move(screen)));
    window.makeKeyAndVisible();
    // A missing or stopped service ends the program with 1 and no message.
    if (!shown->service() || !shown->service()->isRunning())
        return 1;
    out << "serving " << fnd::Paths::documents() << " at " << shown->urlLabel->text()
        << " and http://127.0.0.1:" << shown->service()->server().listeningPort() << "/ (stop with Ctrl+C)"
        << Qt::endl;
    // Serves until the process is stopped.
    return QCoreApplication::exec();
}

} // namespace

// Two modes: --serve shows the Wi-Fi screen until stopped; otherwise the measurements run against
// a server on the core event loop and end with ratio lines.
int main(int argc, char** argv) {
    // Only the serving mode shows a screen; it needs the widget application, offscreen.
    const bool serving =
        std::any_of(argv + 1, argv + argc, [](const char* a) { return qstrcmp(a, "--serve") == 0; });
    // An explicitly set platform is kept.
    if (serving && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // argv was scanned by hand above because the application, which the parser needs, must already
    // be of the right type; only serving needs widgets.
    std::unique_ptr<QCoreApplication> application =
        serving ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOptions({
        {"serve", "Serve a home folder until stopped."},
        {"port", "Port for --serve.", "N", "8080"},
        {"home", "Home folder for --serve.", "DIR"},
        {"size-mb", "Size of the transferred file.", "MB", "1024"},
        {"large-upload-mb", "Size of the upload watched for memory (0: skip).", "MB", "2048"},
        {"parallel", "Parallel downloads.", "N", "50"},
        {"parallel-size-mb", "File size for the parallel downloads.", "MB", "32"},
        {"rounds", "Timed rounds per download and upload (best counts).", "N", "3"},
        {"quick", "Small inputs and one round (CI)."},
    });
    // process() exits on --help and on unknown options.
    cli.process(app);
    if (cli.isSet("serve"))
        return serve(quint16(cli.value("port").toUInt()),
                     cli.value("home").isEmpty() ? fnd::Paths::defaultHome() : cli.value("home"));

    // XXXXXX is replaced by random characters; the folder and everything in it is removed when
    // home is destroyed.
    QTemporaryDir home(QDir::currentPath() + "/bench-wifi-XXXXXX");
    if (!home.isValid() || !fnd::Paths::setHome(home.path())) {
        out << "cannot make a home" << Qt::endl;
        return 1;
    }
    const bool quick = cli.isSet("quick");
    // In quick mode the small value always wins and the options are ignored; otherwise the
    // option's value, or its default, is used.
    const auto number = [&](const char* option, qint64 small) {
        return quick ? small : cli.value(QString::fromLatin1(option)).toLongLong();
    };
    // MB shifted into bytes: the default 1024 gives 1073741824, quick mode's 16 gives 16777216.
    const qint64 size = number("size-mb", 16) << 20;
    const qint64 parallelSize = number("parallel-size-mb", 2) << 20;
    const int parallel = int(number("parallel", 4));
    // At least one round, even when 0 is given.
    const int rounds = std::max(1, int(number("rounds", 1)));
    const QString docs = fnd::Paths::documents();
    if (!bench::makeRandomFile(docs + "/big.bin", size) ||
        !bench::makeRandomFile(docs + "/small.bin", parallelSize)) {
        out << "cannot write the test files" << Qt::endl;
        return 1;
    }

    // Port 0 picks any free port; the real one is read back from listeningPort().
    LanshelfFileService service(quint16(0));
    service.server().setPublisher(nullptr);
    service.server().setTemporaryFolder(fnd::Paths::tmp());
    // One peer may hold only a few connections; this peer is the benchmark's many clients.
    service.server().setMaxConnectionsPerPeer(unsigned(std::max(parallel, 16)));
    if (!service.start())
        return 1;
    const QString ours = QStringLiteral("http://127.0.0.1:%1").arg(service.server().listeningPort());
    const quint16 nginxPort = freePort();
    Nginx nginx;
    if (!nginx.start(home.path() + "/nginx", docs, nginxPort)) {
        out << "nginx did not start" << Qt::endl;
        return 1;
    }
    const QString theirs = QStringLiteral("http://127.0.0.1:%1").arg(nginxPort);
    bench::StallWatch watch;
    const double mb = double(size) / (1 << 20);

    // 1. One large download.
    watch.start();
    // Only our downloads lie between start and stop, so the stall reported is our loop's alone.
    const double oursDown = bestDownload(ours + "/files/big.bin", size, rounds);
    watch.stop();
    const double downloadGap = watch.longestMs();
    const double nginxDown = bestDownload(theirs + "/big.bin", size, rounds);
    // Either failure ends the program; bestDownload has already printed why.
    if (oursDown < 0 || nginxDown < 0)
        return 1;
    // Throughput is megabytes over seconds: 1024 MB in 2 s prints 512 MB/s.
    out << QString::asprintf(
        "download %.0f MB: ours %.3f s (%.0f MB/s), nginx %.3f s (%.0f MB/s), longest loop stall %.1f ms\n",
        mb, oursDown, mb / oursDown, nginxDown, mb / nginxDown, downloadGap);

    // 2. Upload of the same file through the multipart API. The loop is watched while the
    // server takes the upload, not while this program removes the file afterwards.
    auto upload = [&](const QString& source, const QString& name) {
        QStringList o;
        // As the page sends it: its header, and the JSON answer asked for.
        watch.start();
        // -F sends multipart/form-data with one part named newfile; ";filename=" sets the stored
        // name apart from the source path.
        const double t = runAll({{"curl", "-s", "-o", "/dev/null", "-w", "%{http_code} %{time_total}", "-H",
                                  "X-Requested-With: XMLHttpRequest", "-H", "Accept: application/json", "-F",
                                  "newfile=@" + source + ";filename=" + name, ours + "/files"}},
                                &o);
        watch.stop();
        const QStringList f = o.value(0).split(' ');
        // Success needs status 201 and a stored file whose size matches the source.
        const bool ok =
            f.value(0) == "201" && QFileInfo(docs + "/" + name).size() == QFileInfo(source).size();
        // Removed whether or not the upload worked, so every round starts without the file.
        QFile::remove(docs + "/" + name);
        // Returns curl's total time, or -1 on failure.
        return ok ? f.value(1).toDouble() : (t < 0 ? t : -1.0);
    };
    // Best of the same number of rounds as the download it is set against.
    double up = 1e9;
    // Reset before the rounds so the stall and peak RSS printed below belong to the uploads.
    watch.reset();
    // A failed round makes up -1, and the min keeps it there, so the loop ends at the first
    // failure.
    for (int i = 0; i < rounds && up >= 0; ++i)
        up = std::min(up, upload(docs + "/big.bin", "uploaded.bin"));
    if (up < 0) {
        out << "upload failed" << Qt::endl;
        return 1;
    }
    out << QString::asprintf(
        "upload %.0f MB: %.3f s (%.0f MB/s), peak RSS %.1f MB, longest loop stall %.1f ms\n", mb, up, mb / up,
        double(watch.peakRss()) / (1 << 20), watch.longestMs());

    // 3. A large upload, watching memory.
    const qint64 largeMb = number("large-upload-mb", 32);
    double largePeak = 0;
    if (largeMb > 0) {
        // Made under home, not in documents, so the served folder does not hold it.
        const QString source = home.path() + "/large.bin";
        if (!bench::makeRandomFile(source, largeMb << 20))
            return 1;
        // Resident memory before the upload, printed for comparison with the peak.
        const double before = double(residentBytes()) / (1 << 20);
        watch.reset();
        const double t = upload(source, "large.bin");
        // The source is removed before the result is checked, so it goes even when the upload
        // fails.
        QFile::remove(source);
        if (t < 0) {
            out << "large upload failed" << Qt::endl;
            return 1;
        }
        largePeak = double(watch.peakRss()) / (1 << 20);
        out << QString::asprintf("upload %lld MB: %.3f s, RSS before %.1f MB, peak %.1f MB\n", largeMb, t,
                                 before, largePeak);
    }

    // 4. Parallel downloads.
    // One shell starts the clients, so forking them does not count as a stall of our loop.
    auto fanOut = [&](const QString& url) {
        // One shell starts every client in the background and waits for all; each prints a line
        // such as "200 2097152".
        return QStringList{"sh", "-c",
                           QStringLiteral("for i in $(seq %1); do curl -s -o /dev/null -w '%{http_code} "
                                          "%{size_download}\\n' '%2' & done; wait")
                               .arg(parallel)
                               .arg(url)};
    };
    QStringList oursOut;
    watch.reset();
    watch.start();
    // Only our run is watched; the nginx run is timed without the watch and its output is not
    // kept.
    const double oursPar = runAll({fanOut(ours + "/files/small.bin")}, &oursOut);
    watch.stop();
    const double parallelGap = watch.longestMs();
    const double nginxPar = runAll({fanOut(theirs + "/small.bin")});
    const QStringList lines = oursOut.value(0).split('\n');
    // A client counts only when its line is exactly "200 " plus the file size in bytes, such as
    // "200 2097152" for 2 MB.
    const qsizetype okCount = std::count(lines.begin(), lines.end(), "200 " + QString::number(parallelSize));
    out << QString::asprintf("%d parallel downloads of %lld MB: ours %.3f s (%lld complete), nginx %.3f s, "
                             "longest loop stall %.1f ms\n",
                             parallel, parallelSize >> 20, oursPar, qint64(okCount), nginxPar, parallelGap);
    // Any incomplete client fails the run, after the timings have been printed.
    if (okCount != parallel) {
        out << "parallel downloads failed" << Qt::endl;
        return 1;
    }

    // A ratio under 1 means ours took less time than nginx.
    out << "workload download: ours / nginx\n" << QString::asprintf("ratio: %.2f\n", oursDown / nginxDown);
    // The upload is compared with our own download of the same file, not with nginx.
    out << "workload upload: upload time / our download time\n"
        << QString::asprintf("ratio: %.2f\n", up / oursDown);
    out << "workload parallel downloads: ours / nginx\n"
        << QString::asprintf("ratio: %.2f\n", oursPar / nginxPar);
    if (largeMb > 0)
        out << "workload large upload memory: peak RSS / 64 MB\n"
            << QString::asprintf("ratio: %.2f\n", largePeak / 64.0);
    out.flush();
    return 0;
}
