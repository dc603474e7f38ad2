/*
 * Tests for a settings store kept as JSON in the preferences folder. Values written by one store
 * object are read back, with their types, by a new object on the same file. A file that cannot be
 * parsed is renamed aside. standard() follows whichever home is current.
 */
#include "foundation/SettingsStore.h"
#include "foundation/Paths.h"
#include "support/PagewickTest.h"

#include <QDir>
#include <QFile>

using fnd::SettingsStore;

class SettingsStoreTest : public PagewickTest {
  protected:
    QString file() const { return fnd::Paths::preferences() + "/settings.json"; }
};

TEST_F(SettingsStoreTest, ValuesSurviveARestartWithTheirTypes) {
    const QDateTime when(QDate(2025, 1, 2), QTime(3, 4, 5, 600));
    {
        SettingsStore s(file());
        s.setBool("StatusBar", false);
        s.setBool("ORIENTATION", true);
        s.setInteger("Sorting", 2);
        s.setDouble("SlideTime", 2.5);
        s.setString("AudioFileType", "caf");
        s.setStringList("RecentArray", {"/a/b.pdf", "/c d/é.txt"});
        s.setDate("LastOpened", when);
    }
    SettingsStore s(file());
    ASSERT_TRUE(s.contains("StatusBar"));
    EXPECT_FALSE(s.boolForKey("StatusBar"));
    EXPECT_TRUE(s.boolForKey("ORIENTATION"));
    EXPECT_EQ(s.integerForKey("Sorting"), 2);
    EXPECT_DOUBLE_EQ(s.doubleForKey("SlideTime"), 2.5);
    EXPECT_EQ(s.stringForKey("AudioFileType"), "caf");
    EXPECT_EQ(s.stringListForKey("RecentArray"), QStringList({"/a/b.pdf", "/c d/é.txt"}));
    EXPECT_EQ(s.dateForKey("LastOpened"), when);
    // Whole numbers come back as LongLong, whatever the setter's argument type.
    EXPECT_EQ(s.object("Sorting")->typeId(), QMetaType::LongLong);
}

// A key never set is absent, not false. remove takes it out of the file as well, as a freshly
// opened store shows.
TEST_F(SettingsStoreTest, UnsetIsNotNo) {
    SettingsStore s(file());
    EXPECT_FALSE(s.contains("HasLaunchedOnce"));
    EXPECT_FALSE(s.object("HasLaunchedOnce").has_value());
    s.setBool("HasLaunchedOnce", false);
    EXPECT_TRUE(s.contains("HasLaunchedOnce"));
    s.remove("HasLaunchedOnce");
    SettingsStore again(file());
    EXPECT_FALSE(again.contains("HasLaunchedOnce"));
}

TEST_F(SettingsStoreTest, CorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    // The unparseable file is moved to a name starting with settings.json.corrupt-, and its bytes
    // are kept unchanged. The store starts empty and can still save new values to the original
    // name.
    makeFile(file(), QByteArray("{ this is not json"));
    SettingsStore s(file());
    EXPECT_TRUE(s.keys().isEmpty());
    const QStringList aside = QDir(fnd::Paths::preferences()).entryList({"settings.json.corrupt-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(fnd::Paths::preferences() + "/" + aside.first()), "{ this is not json");
    s.setBool("GettingStarted", true);
    EXPECT_TRUE(SettingsStore(file()).boolForKey("GettingStarted"));
}

TEST_F(SettingsStoreTest, StandardStoreFollowsTheHome) {
    // Changing the home gives a different standard store. Switching back finds ftpHost again.
    SettingsStore::standard().setString("ftpHost", "127.0.0.1");
    QTemporaryDir other;
    ASSERT_TRUE(fnd::Paths::setHome(other.path()));
    EXPECT_FALSE(SettingsStore::standard().contains("ftpHost"));
    ASSERT_TRUE(fnd::Paths::setHome(home()));
    EXPECT_EQ(SettingsStore::standard().stringForKey("ftpHost"), "127.0.0.1");
}
