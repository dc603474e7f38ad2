/*
 * Checks the backup of an iCloud container's Documents into the library's Backup folder, driven by
 * a metadata search. On the first search, files with a dot in their name are copied flat into
 * Backup, including those in subfolders, while a name without a dot and a link pointing outside
 * the container are skipped. HasLaunchedOnce is set only after that search ran. The relative paths
 * already copied are remembered under "iCloudCopied", so nothing is copied twice and an existing
 * Backup file is never replaced. Waits poll real time because the search walks and copies on
 * workers, while the virtual clock is advanced for its deferred steps.
 */
#include "foundation/MetadataQuery.h"
#include "foundation/NetworkStatusMonitor.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "support/AppHarness.h"

#include <QDir>
#include <QFile>
#include <QTest>

using fnd::Paths;
using fnd::SettingsStore;

namespace {

class ICloudBackupTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Pins reported reachability to Wi-Fi so outcomes do not depend on the test machine's
        // network.
        fnd::NetworkStatusMonitor::shared().setOverride(fnd::NetworkStatusMonitor::ReachableViaWiFi);
        container = makeFolder(home() + "/container");
        cloudDocs = makeFolder(container + "/Documents");
    }
    void TearDown() override {
        // Clears the container so a later test starts without one unless it sets its own.
        Paths::setICloudContainer({});
        AppTest::TearDown();
    }
    QStringList backup() const {
        // Sorted by name with hidden files included, so comparisons are order-stable and a
        // leftover temporary file would show up.
        return QDir(Paths::backup()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The search walks and copies on workers; what it does shows once they are done.
    bool waitForBackup(const QStringList& expected) const {
        return QTest::qWaitFor([&] { return backup() == expected; }, 20000);
    }
    static bool waitForKey() {
        return QTest::qWaitFor([] { return SettingsStore::standard().boolForKey("HasLaunchedOnce"); }, 20000);
    }
    // A change in the container reaches the search through its watcher (real events), settles
    // on the virtual clock and is gathered again: both move until `done`.
    static bool waitWhileTheSearchSeesChanges(const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                // Each poll moves the virtual clock by the query's update delay, so a change the
                // watcher reported in real time gets gathered.
                TestClock::advance(fnd::MetadataQuery::kUpdateDelay);
                return done();
            },
            20000);
    }
    QString container;
    QString cloudDocs;
};

TEST_F(ICloudBackupTest, TheFirstSearchFillsBackupOnceAndSetsTheKeyAfterItRan) {
    makeFile(cloudDocs + "/Report.pdf", QByteArray("cloud report"));
    makeFile(cloudDocs + "/Trips/Rome.txt", QByteArray("rome"));
    makeFile(cloudDocs + "/README", QByteArray("no dot, not a document"));
    makeFile(home() + "/outside.txt", QByteArray("outside"));
    // The link points outside the container, and it is not among the two expected results.
    QFile::link(home() + "/outside.txt", cloudDocs + "/link.txt");
    Paths::setICloudContainer(container);

    launch();
    EXPECT_FALSE(SettingsStore::standard().boolForKey("HasLaunchedOnce")) << "not before the search ran";
    // Runs the queued first search. The key is only expected afterwards, once the workers finish.
    TestClock::runPending();
    EXPECT_TRUE(waitForKey());
    EXPECT_TRUE(waitForBackup({"Report.pdf", "Rome.txt"}));
    EXPECT_EQ(readFile(Paths::backup() + "/Report.pdf"), "cloud report");
    MTViewController& hidden = *delegate->iCloudCheckList;
    ASSERT_NE(hidden.iCloudQuery(), nullptr);
    EXPECT_EQ(hidden.iCloudQuery()->results().size(), 2);
    EXPECT_FALSE(hidden.isViewLoaded()) << "the hidden list is never listed";

    // A later launch searches no more, even with new documents in the container.
    makeFile(cloudDocs + "/Later.pdf", QByteArray("later"));
    relaunch();
    TestClock::runPending();
    QTest::qWait(50);
    // The key is now set, so this launch creates no query, and Later.pdf never reaches Backup.
    EXPECT_EQ(delegate->iCloudCheckList->iCloudQuery(), nullptr);
    EXPECT_EQ(backup(), QStringList({"Report.pdf", "Rome.txt"}));
}

TEST_F(ICloudBackupTest, TheShownListShowsNewDocumentsAndEachIsCopiedOnlyOnce) {
    makeFile(cloudDocs + "/Report.pdf", QByteArray("cloud report"));
    Paths::setICloudContainer(container);
    launch();
    rootList().getAlltheFilesAndFolderFromDirectory();
    TestClock::runPending();
    ASSERT_TRUE(waitForBackup({"Report.pdf"}));
    // The root list on screen shows Backup's new count without a pull to refresh.
    const auto backupCount = [&] {
        for (const FileEntry& e : rootList().folderEntries())
            if (e.filename == "Backup")
                return e.count.value_or(QString());
        return QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return backupCount() == "1"; }, 20000)) << backupCount().toStdString();

    // A list of Backup on screen: a new document shows; one the user deleted stays deleted.
    auto shown = std::make_unique<MTViewController>();
    shown->setCurrentPath(Paths::backup());
    MTViewController* backupList = shown.get();
    nav().pushViewController(std::move(shown), false);
    // The document is deleted from Backup before the next change. Because "iCloudCopied" remembers
    // it, the search must not bring it back.
    ASSERT_TRUE(QFile::remove(Paths::backup() + "/Report.pdf"));
    makeFile(cloudDocs + "/Later.txt", QByteArray("later"));
    ASSERT_TRUE(waitWhileTheSearchSeesChanges(
        [&] { return shownNames(*backupList->table()).contains("Later.txt"); }));
    EXPECT_EQ(backup(), QStringList({"Later.txt"})) << "the deleted document did not come back";
    EXPECT_EQ(readFile(Paths::backup() + "/Later.txt"), "later");

    // Another change: nothing is copied again.
    makeFile(cloudDocs + "/Trips/Rome.txt", QByteArray("rome"));
    // Relative paths in the order they were copied; Report.pdf stays listed although it was
    // deleted from Backup.
    const QStringList remembered = {"Report.pdf", "Later.txt", "Trips/Rome.txt"};
    EXPECT_TRUE(waitWhileTheSearchSeesChanges(
        [&] { return SettingsStore::standard().stringListForKey("iCloudCopied") == remembered; }));
    // Only the new Rome.txt was copied; Later.txt was not copied a second time.
    EXPECT_EQ(backup(), QStringList({"Later.txt", "Rome.txt"}));
}

TEST_F(ICloudBackupTest, AFileInBackupIsNeverReplaced) {
    makeFile(Paths::documents() + "/Backup/Report.pdf", QByteArray("mine, edited"));
    makeFile(cloudDocs + "/Report.pdf", QByteArray("cloud copy"));
    Paths::setICloudContainer(container);
    launch();
    TestClock::runPending();
    ASSERT_TRUE(waitForKey());
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return SettingsStore::standard().stringListForKey("iCloudCopied").contains("Report.pdf"); },
        20000));
    // The user's edited file wins, yet the path is still recorded as copied, so it is not retried.
    EXPECT_EQ(readFile(Paths::backup() + "/Report.pdf"), "mine, edited");
    EXPECT_EQ(backup(), QStringList({"Report.pdf"})) << "no temporary file left behind";
}

TEST_F(ICloudBackupTest, AHomeWhoseKeyPredatesTheSearchStillGetsItsFirstOne) {
    makeFile(cloudDocs + "/Report.pdf", QByteArray("cloud report"));
    launch();
    // Sets the key before any container existed. The relaunch shows that the key alone does not
    // skip the first search.
    SettingsStore::standard().setBool("HasLaunchedOnce", true);
    SettingsStore::standard().synchronize();
    Paths::setICloudContainer(container);
    relaunch();
    TestClock::runPending();
    EXPECT_TRUE(waitForBackup({"Report.pdf"}));
}

TEST_F(ICloudBackupTest, WithoutAContainerNothingRuns) {
    makeFile(cloudDocs + "/Report.pdf", QByteArray("cloud report"));
    launch();
    TestClock::runPending();
    EXPECT_EQ(delegate->iCloudCheckList->iCloudQuery(), nullptr);
    // Without a container no query is made, and the key is never even written.
    EXPECT_FALSE(SettingsStore::standard().contains("HasLaunchedOnce"));
    EXPECT_TRUE(backup().isEmpty());
}

} // namespace
