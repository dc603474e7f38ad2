/*
 * Base fixture for the application tests. SetUp points the paths at a fresh temporary home, starts
 * the virtual clock at a fixed instant, configures the device, and resets the process-wide
 * singletons. It also makes sure mail, printing, URL opening and the camera never reach the
 * desktop. TearDown waits for outstanding credential answers before resetting the run loop,
 * notifications and settings, so nothing carries into the next test. The remaining helpers build,
 * read and list files under that home, and store secrets through the same path the application
 * uses.
 */
#include "support/PagewickTest.h"

#include "common/RecoveryCode.h"
#include "common/StoredSecret.h"
#include "foundation/Clock.h"
#include "foundation/FileOps.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/NetworkStatusMonitor.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/SettingsStore.h"
#include "foundation/UrlOpener.h"
#include "mail/MailComposer.h"
#include "photos/PhotoAlbum.h"
#include "preview/DesktopHandoff.h"
#include "print/PrintController.h"
#include "ui/Pasteboard.h"
#include "widgets/CameraPicker.h"
#include "widgets/ToastCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Tests never start the desktop mail program; those that mail install a recording composer.
class NoMailComposer : public mail::MailComposer {
  public:
    // Reports that mail cannot be sent, and answers any compose call at once with Failed.
    bool canSendMail() const override { return false; }
    void compose(const mail::MailMessage&, Finished finished) override {
        if (finished)
            finished(mail::MailComposeResult::Failed, QStringLiteral("no mail in tests"));
    }
};
} // namespace

// Only forwards to the virtual clock, which SetUp has switched on through useVirtual.
void TestClock::advance(double seconds) {
    fnd::Clock::advance(seconds);
}
// A fixed instant, so every run sees the same times.
QDateTime TestClock::start() {
    return QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0));
}

void PagewickTest::SetUp() {
    // ASSERT in SetUp ends the set-up, and the test is not run.
    ASSERT_TRUE(m_home.isValid());
    ASSERT_TRUE(fnd::Paths::setHome(m_home.path()));
    fnd::Clock::useVirtual(TestClock::start());
    fnd::Device::configure(fnd::DeviceFamily::iPad, 1024);
    fnd::NotificationCenter::resetDefault();
    fnd::SettingsStore::resetStandard();
    // The null backend passed here is the choice a test can override with its own backend
    // afterwards.
    fnd::Keychain::setBackend(nullptr);
    RecoveryCode::overrideKey(std::nullopt);
    // Tests start as if reachable over Wi-Fi, whatever the machine's network is.
    fnd::NetworkStatusMonitor::shared().setOverride(fnd::NetworkStatusMonitor::ReachableViaWiFi);
    fnd::FileOps::setForceCrossDevice(false);
    fnd::Paths::setICloudContainer({});
    fnd::Localized::load();
    widgets::ToastCenter::shared().reset();
    // No test reaches a real camera: a test that needs one puts a fake in its place.
    widgets::CameraPicker::resetTestSource();
    widgets::CameraPicker::setTestCameraMissing(true);
    // Outside services never reach the user's own folders or programs from a test.
    photos::PhotoAlbum::setFolder(m_home.path() + QStringLiteral("/Pictures"));
    // The object is static because setShared keeps only a pointer, which must stay valid after
    // SetUp returns and across later tests.
    static NoMailComposer noMail;
    mail::MailComposer::setShared(&noMail);
    // Every print job finishes at once as not done, so no real printer is reached.
    print::PrintController::setBackend(
        [](const print::PrintController&, print::PrintController::Completion done) {
            if (done)
                done(false, {});
        });
    ui::Pasteboard::generalPasteboard().clear();
    resetOutsideOpeners();
}

// Addresses and files never leave a test for the desktop; a test that opens one records it
// with its own opener, which goes with the test.
void PagewickTest::resetOutsideOpeners() {
    fnd::UrlOpener::setOpener([](const QUrl&) { return false; });
    preview::DesktopHandoff::setAllowed(true);
}

// The order matters: pending credential answers are drained first, and only then are the run loop
// and shared centres reset.
void PagewickTest::TearDown() {
    // Answers still on their way would land in the next test's home.
    if (fnd::Keychain::usesSecretService())
        waitForCredentials(5000);
    fnd::RunLoop::reset();
    fnd::NotificationCenter::resetDefault();
    fnd::SettingsStore::resetStandard();
    resetOutsideOpeners();
}

// Turns the event loop in slices of up to 20 ms until no credential call is pending or the time
// runs out. It then checks again, so an answer that lands on the last slice still counts as
// success.
bool PagewickTest::waitForCredentials(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (fnd::Keychain::pendingCount() > 0 && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return fnd::Keychain::pendingCount() == 0;
}

void PagewickTest::storeSecret(const QString& key, const QString& value) {
    QString failure;
    // The error callback writes into the local failure, which is checked only after the wait has
    // let the answers arrive.
    StoredSecret::store(key, value, nullptr, [&failure](const QString& error) { failure = error; });
    // A failed ASSERT here returns from this helper only; the calling test continues unless it
    // checks for a fatal failure.
    ASSERT_TRUE(waitForCredentials());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
}

void PagewickTest::useDevice(fnd::DeviceFamily family, int screenHeight) {
    fnd::Device::configure(family, screenHeight);
}

QString PagewickTest::documents() const {
    return fnd::Paths::documents();
}

// resize extends the empty file with zero bytes up to size. The path is returned even when opening
// fails, so a failure shows up only when the file is used.
QString PagewickTest::makeFile(const QString& path, qint64 size, const QDateTime& modified) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.resize(size);
        // An invalid (default) time leaves the modification time the system set.
        if (modified.isValid())
            f.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    return path;
}

QString PagewickTest::makeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

QString PagewickTest::makeFolder(const QString& path) {
    QDir().mkpath(path);
    return path;
}

// Returns an empty array both for an empty file and for one that cannot be opened.
QByteArray PagewickTest::readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray PagewickTest::pattern(qint64 size) {
    QByteArray data(size, Qt::Uninitialized);
    // Each byte is (i*131 + i/7) mod 256. For example, i=1 gives 131, and i=7 gives 917+1=918,
    // which wraps to 150.
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 131 + i / 7) & 0xff);
    return data;
}

// Paths are relative to root. Folders get a trailing "/", and the list is sorted, so two trees can
// be compared as plain lists.
QStringList PagewickTest::tree(const QString& root) {
    QStringList out;
    fnd::FileOps::walk(root, [&](const QFileInfo& info) {
        out << QDir(root).relativeFilePath(info.filePath()) +
                   (info.isDir() ? QStringLiteral("/") : QString());
        return true;
    });
    out.sort();
    return out;
}
