/*
 * Tests for the home folder layout, device settings and string tables. setHome creates the
 * standard folders and reports paths with symlinks resolved. Device::configure accepts a family
 * name and reports whether it knew it. Localized::parse turns strings-file text into a
 * key-to-value table, and lookups fall back to the key itself.
 */
#include "foundation/Paths.h"
#include "foundation/Device.h"
#include "foundation/Localized.h"
#include "support/PagewickTest.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

class PathsTest : public PagewickTest {};

TEST_F(PathsTest, HomeLayoutIsCreatedAndDocumentsIsCanonical) {
    QTemporaryDir base;
    const QString real = base.path() + "/real";
    QDir().mkpath(real);
    // The home is given through a symlink and with a trailing slash. The checks show the reported
    // paths resolve to the real folder and drop the slash.
    ASSERT_EQ(symlink(QFile::encodeName(real).constData(),
                      QFile::encodeName(base.path() + "/via-link").constData()),
              0);
    ASSERT_TRUE(fnd::Paths::setHome(base.path() + "/via-link/"));
    for (const char* rel :
         {"Documents", "Library/Preferences", "Library/Application Support", "Library/Caches", "tmp"})
        EXPECT_TRUE(QFileInfo(real + "/" + rel).isDir()) << rel;
    const QString canonicalReal = QFileInfo(real).canonicalFilePath();
    EXPECT_EQ(fnd::Paths::documents(), canonicalReal + "/Documents");
    EXPECT_EQ(fnd::Paths::privateFolder(), canonicalReal + "/Documents/.Private");
    EXPECT_FALSE(fnd::Paths::preferences().startsWith(fnd::Paths::documents()));
    // isDocumentsRoot accepts the linked spelling of the root. It rejects a deeper folder that is
    // also named Documents.
    EXPECT_TRUE(fnd::Paths::isDocumentsRoot(base.path() + "/via-link/Documents/"));
    EXPECT_FALSE(fnd::Paths::isDocumentsRoot(base.path() + "/via-link/Documents/Sub/Documents"));
}

TEST_F(PathsTest, DeviceFamiliesAndOrientation) {
    struct Row {
        const char* name;
        bool ok, pad;
        QSize size;
    };
    const Row rows[] = {{"ipad", true, true, {768, 1024}},
                        {"iphone", true, false, {320, 480}},
                        {"iPhone-568h", true, false, {320, 568}},
                        {"android", false, true, {768, 1024}}};
    // Each row first resets the device to iPad at 1024. An unknown name like "android" is then
    // seen to fail and leave the earlier family and size in place (pad, 768 by 1024).
    for (const Row& r : rows) {
        fnd::Device::configure(fnd::DeviceFamily::iPad, 1024);
        EXPECT_EQ(fnd::Device::configure(QString(r.name)), r.ok) << r.name;
        EXPECT_EQ(fnd::Device::isPad(), r.pad) << r.name;
        EXPECT_EQ(fnd::Device::screenSize(), r.size) << r.name;
    }
    fnd::Device::setOrientation(fnd::Orientation::LandscapeLeft);
    EXPECT_EQ(fnd::Device::bounds(), QSize(1024, 768));
    // Checked against the exact number 30, so the mask's layout is fixed.
    EXPECT_EQ(fnd::kOrientationMaskAll, 30);
    EXPECT_EQ(fnd::Device::maskBit(fnd::Orientation::Portrait), fnd::kOrientationMaskPortrait);
}

TEST_F(PathsTest, StringTableParsesEscapesAndCommentsAndFallsBackToTheKey) {
    // The input mixes a block comment, a line comment, escaped quotes, a \n escape, no spaces
    // around "=" and a non-ASCII value.
    const auto t = fnd::Localized::parse("/* comment */\n\"a\" = \"Say \\\"hi\\\"\";\n// line "
                                         "comment\n\"b\"=\"two\\nlines\";\n\"c\" = \"é\";");
    EXPECT_EQ(t.value("a"), "Say \"hi\"");
    EXPECT_EQ(t.value("b"), "two\nlines");
    EXPECT_EQ(t.value("c"), "é");
    EXPECT_EQ(fnd::Localized::string("alert_btnYes"), "Yes");
    EXPECT_EQ(fnd::Localized::string("no_such_key"), "no_such_key");
}
