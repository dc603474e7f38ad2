/*
 * Tests fnd::FileSearch on a small library that SetUp builds with hidden entries, mixed-case and
 * non-ASCII names, a folder with no files, and links, one of them looping back to the top. The
 * find helper runs the blocking FileSearch::find with "zip" as the query's fourth field and
 * returns paths relative to root. The last test uses the asynchronous start, cancel and
 * waitForPending calls and the onFinished callback.
 */
#include "foundation/FileSearch.h"
#include "support/PagewickTest.h"

#include <QDir>
#include <QFile>

using fnd::FileSearch;

namespace {

class FileSearchTest : public PagewickTest {
  protected:
    void SetUp() override {
        PagewickTest::SetUp();
        root = makeFolder(home() + "/Lib");
        makeFile(root + "/Report.PDF");
        makeFile(root + "/notes.txt");
        makeFile(root + "/Photos.zip");
        makeFile(root + "/Photos.ZIP");
        makeFile(root + "/.hidden pdf.txt");
        makeFile(root + "/PDF manuals/guide.txt");
        makeFile(root + "/PDF manuals/Deep/setup.docx");
        makeFile(root + "/Work/Report draft.doc");
        makeFile(root + "/Work/Äpfel.txt");
        makeFile(root + "/.Private/secret pdf.doc");
        makeFolder(root + "/Empty pdf folder");
        // A loop back to the top and a link to a file; neither may hang the walk.
        QFile::link(root, root + "/Work/loop");
        QFile::link(root + "/notes.txt", root + "/Work/notes link.txt");
        QFile::link(root + "/nowhere", root + "/Work/dangling pdf");
    }
    QStringList find(const QString& text, const QStringList& skipped = {}) const {
        FileSearch::Query query{root, text, skipped, {"zip"}};
        QStringList relative;
        for (const QString& path : FileSearch::find(query))
            relative << path.mid(root.size() + 1);
        return relative;
    }
    QString root;
};

TEST_F(FileSearchTest, MatchesThePathCaseInsensitivelyAndListsFilesOnly) {
    const struct {
        QString text;
        QStringList found;
    } rows[] = {
        {"pdf",
         {".Private/secret pdf.doc", ".hidden pdf.txt", "PDF manuals/Deep/setup.docx",
          "PDF manuals/guide.txt", "Report.PDF"}},
        {"REPORT", {"Report.PDF", "Work/Report draft.doc"}},
        {"work/rep", {"Work/Report draft.doc"}},
        {"s/de", {"PDF manuals/Deep/setup.docx"}},
        {"photos", {"Photos.ZIP"}},
        {"äPFEL", {"Work/Äpfel.txt"}},
        {"notes", {"Work/notes link.txt", "notes.txt"}},
        {"nothing like it", {}},
        {"", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        EXPECT_EQ(find(r.text), r.found);
    }
}

TEST_F(FileSearchTest, SkippedFoldersAreNotEntered) {
    // Skipped folders are not entered at all, so even names inside them that match are not
    // reported.
    EXPECT_EQ(find("pdf", {root + "/.Private", root + "/PDF manuals"}),
              QStringList({".hidden pdf.txt", "Report.PDF"}));
}

TEST_F(FileSearchTest, ANewSearchDropsTheOneStillRunning) {
    FileSearch search;
    QList<QStringList> delivered;
    search.onFinished = [&](const QStringList& paths) { delivered << paths; };
    // Three searches are started back to back, and only the last one ("rep") is expected to
    // deliver a result.
    for (const char* text : {"r", "re", "rep"})
        search.start({root, text, {}, {"zip"}});
    EXPECT_TRUE(search.isRunning());
    search.waitForPending();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0], QStringList({root + "/Report.PDF", root + "/Work/Report draft.doc"}));
    EXPECT_FALSE(search.isRunning());

    search.start({root, "notes", {}, {}});
    // After cancel, waitForPending returns without onFinished being called for "notes".
    search.cancel();
    search.waitForPending();
    EXPECT_EQ(delivered.size(), 1) << "a cancelled search delivers nothing";
}

} // namespace
