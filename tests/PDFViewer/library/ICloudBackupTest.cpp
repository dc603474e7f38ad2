#include "foundation/MetadataQuery.h"
#include "foundation/NetworkStatusMonitor.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "support/AppHarness.h"

#include <QDir>
#include <QFile>

using fnd::Paths;
using fnd::SettingsStore;

namespace {

class ICloudBackupTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        fnd::NetworkStatusMonitor::shared().setOverride(fnd::NetworkStatusMonitor::ReachableViaWiFi);
        container = makeFolder(home() + "/container");
        cloudDocs = makeFolder(container + "/Documents");
    }
    void TearDown() override {
        Paths::setICloudContainer({});
        AppTest::TearDown();
    }
    QStringList backup() const {
        return QDir(Paths::backup()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QString container;
    QString cloudDocs;
};

TEST_F(ICloudBackupTest, TheFirstSearchFillsBackupOnceAndSetsTheKeyAfterItRan) {
    makeFile(cloudDocs + "/Report.pdf", QByteArray("cloud report"));
    makeFile(cloudDocs + "/Trips/Rome.txt", QByteArray("rome"));
    makeFile(cloudDocs + "/README", QByteArray("no dot, not a document"));
    makeFile(home() + "/outside.txt", QByteArray("outside"));
    QFile::link(home() + "/outside.txt", cloudDocs + "/link.txt");
    Paths::setICloudContainer(container);

    launch();
    EXPECT_FALSE(SettingsStore::standard().boolForKey("HasLaunchedOnce")) << "not before the search ran";
    TestClock::runPending();
    EXPECT_TRUE(SettingsStore::standard().boolForKey("HasLaunchedOnce"));
    EXPECT_EQ(backup(), QStringList({"Report.pdf", "Rome.txt"}));
    EXPECT_EQ(readFile(Paths::backup() + "/Report.pdf"), "cloud report");
    MTViewController& hidden = *delegate->iCloudCheckList;
    ASSERT_NE(hidden.query, nullptr);
    EXPECT_EQ(hidden.query->results().size(), 2);
    EXPECT_FALSE(hidden.isViewLoaded()) << "the hidden list is never listed";

    // A later launch searches no more, even with new documents in the container.
    makeFile(cloudDocs + "/Later.pdf", QByteArray("later"));
    relaunch();
    TestClock::runPending();
    EXPECT_EQ(delegate->iCloudCheckList->query, nullptr);
    EXPECT_EQ(backup(), QStringList({"Report.pdf", "Rome.txt"}));
}

TEST_F(ICloudBackupTest, AFileInBackupIsNeverReplaced) {
    makeFile(Paths::documents() + "/Backup/Report.pdf", QByteArray("mine, edited"));
    makeFile(cloudDocs + "/Report.pdf", QByteArray("cloud copy"));
    Paths::setICloudContainer(container);
    launch();
    TestClock::runPending();
    EXPECT_EQ(readFile(Paths::backup() + "/Report.pdf"), "mine, edited");
    EXPECT_EQ(backup(), QStringList({"Report.pdf"})) << "no temporary file left behind";
}

TEST_F(ICloudBackupTest, AHomeWhoseKeyPredatesTheSearchStillGetsItsFirstOne) {
    makeFile(cloudDocs + "/Report.pdf", QByteArray("cloud report"));
    launch();
    SettingsStore::standard().setBool("HasLaunchedOnce", true);
    SettingsStore::standard().synchronize();
    Paths::setICloudContainer(container);
    relaunch();
    TestClock::runPending();
    EXPECT_EQ(backup(), QStringList({"Report.pdf"}));
}

TEST_F(ICloudBackupTest, WithoutAContainerNothingRuns) {
    makeFile(cloudDocs + "/Report.pdf", QByteArray("cloud report"));
    launch();
    TestClock::runPending();
    EXPECT_EQ(delegate->iCloudCheckList->query, nullptr);
    EXPECT_FALSE(SettingsStore::standard().contains("HasLaunchedOnce"));
    EXPECT_TRUE(backup().isEmpty());
}

} // namespace
