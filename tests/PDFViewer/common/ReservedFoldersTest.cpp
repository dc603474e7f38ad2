/*
 * Checks ReservedFolders in two ways. remoteTarget either joins a folder and an incoming name into
 * one path or refuses them. keptOutOfDownloads names the folders the app keeps for itself.
 */
#include "common/ReservedFolders.h"
#include "foundation/Paths.h"
#include "support/PagewickTest.h"

#include <QDir>

using fnd::Paths;

class ReservedFoldersTest : public PagewickTest {};

TEST_F(ReservedFoldersTest, ARemoteNameBecomesOneSafeNameAndNeverAnAppFolderOrAFolder) {
    const QString docs = Paths::documents();
    // Existing must be a real folder so that a name matching it is refused, and the private folder
    // must exist to be accepted as a target.
    ASSERT_TRUE(QDir().mkpath(docs + "/Work/Existing"));
    ASSERT_TRUE(QDir().mkpath(Paths::privateFolder()));
    struct Case {
        QString folder;
        QString name;
        QString expected; // empty: refused
    };
    // The refusals follow these rules: an empty name, a dot name, either slash, CR, LF, NUL or DEL
    // is refused anywhere; the app's own folder names are refused at the documents root in any
    // letter case, yet Recents is allowed one level down; and a folder in the home directory
    // outside the documents root is refused.
    const QList<Case> cases = {
        {docs, "Report.pdf", docs + "/Report.pdf"},
        {docs + "/Work", "notes.txt", docs + "/Work/notes.txt"},
        {docs + "/Work", "a b (1).txt", docs + "/Work/a b (1).txt"},
        {Paths::privateFolder(), "chosen.pdf", Paths::privateFolder() + "/chosen.pdf"},
        {docs + "/Work", "", ""},
        {docs + "/Work", ".", ""},
        {docs + "/Work", "..", ""},
        {docs + "/Work", "a/b", ""},
        {docs + "/Work", "a\\b", ""},
        {docs + "/Work", "a\rb", ""},
        {docs + "/Work", "a\nb", ""},
        {docs + "/Work", QString("a") + QChar(0) + "b", ""},
        {docs + "/Work", QString("a") + QChar(0x7f), ""},
        {docs + "/Work", "Existing", ""},
        {docs, ".Private", ""},
        {docs, "private", ""},
        {docs, "RECENTS", ""},
        {docs, "Backup", ""},
        {docs, "Imported Docs", ""},
        {docs, "Inbox", ""},
        {docs, "Archivequillmoss", ""},
        {docs + "/Work", "Recents", docs + "/Work/Recents"},
        {home(), "outside.txt", ""},
    };
    for (const Case& c : cases) {
        // A refusal comes back as an empty optional, which value_or turns into the empty string
        // the table uses for "refused".
        const auto target = ReservedFolders::remoteTarget(c.folder, c.name);
        EXPECT_EQ(target.value_or(QString()), c.expected)
            << c.folder.toStdString() << " / " << c.name.toStdString();
    }
}

TEST_F(ReservedFoldersTest, TheKeptOutFoldersAreTheAppsOwnFoldersOfTheRoot) {
    const QStringList kept = ReservedFolders::keptOutOfDownloads();
    // Only membership is checked, so the list may hold more paths than these.
    for (const QString& path : {Paths::privateFolder(), Paths::documents() + "/Private", Paths::recents(),
                                Paths::backup(), Paths::importedDocs(), Paths::inbox(), Paths::archiveTemp()})
        EXPECT_TRUE(kept.contains(path)) << path.toStdString();
}
