/*
 * Tests PdfDocumentState, a document's last page and bookmarks kept in a .plist file in the
 * application support folder. statePath names that file after the document, load and save
 * round-trip the state through it, and remove deletes it. Damaged files load as the default state,
 * and clampTo drops pages outside a given page count.
 */
#include "pdf/PdfDocumentState.h"
#include "support/PagewickTest.h"

#include "foundation/Paths.h"

#include <QFile>

using pdf::PdfDocumentState;

namespace {

class PdfDocumentStateTest : public PagewickTest {};

TEST_F(PdfDocumentStateTest, StateFileIsNamedAfterTheDocumentWithoutExtension) {
    const QString support = fnd::Paths::applicationSupport();
    const struct {
        QString document;
        QString state;
    } cases[] = {
        {documents() + "/Report.pdf", support + "/Report.plist"},
        {documents() + "/a/b/Annual report.final.pdf", support + "/Annual report.final.plist"},
        {documents() + "/Notes", support + "/Notes.plist"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PdfDocumentState::statePath(c.document), c.state);
}

TEST_F(PdfDocumentStateTest, SavesAndLoadsAndSurvivesDamagedFiles) {
    const QString doc = documents() + "/Guide.pdf";
    // With no state file yet, load returns a default-constructed state.
    EXPECT_EQ(PdfDocumentState::load(doc), PdfDocumentState());

    PdfDocumentState state;
    state.lastPage = 41;
    state.toggleBookmark(7);
    state.toggleBookmark(3);
    state.toggleBookmark(12);
    state.toggleBookmark(7); // off again
    ASSERT_TRUE(state.save(doc));
    const PdfDocumentState loaded = PdfDocumentState::load(doc);
    EXPECT_EQ(loaded.lastPage, 41);
    EXPECT_EQ(loaded.bookmarks, (QList<int>{3, 12}));

    PdfDocumentState::remove(doc);
    EXPECT_FALSE(QFile::exists(PdfDocumentState::statePath(doc)));
    // A second remove must not fail when there is nothing left to delete.
    PdfDocumentState::remove(doc); // already gone: nothing happens

    for (const QByteArray& junk :
         {QByteArray("<plist><dict><key>lastPage"), QByteArray("\x00\xff garbage", 10)}) {
        makeFile(PdfDocumentState::statePath(doc), junk);
        EXPECT_EQ(PdfDocumentState::load(doc), PdfDocumentState());
    }
}

TEST_F(PdfDocumentStateTest, ClampDropsPagesTheDocumentNoLongerHas) {
    PdfDocumentState state;
    state.lastPage = 99;
    state.bookmarks = {-1, 0, 4, 5, 50};
    // With 5 pages the indices run 0 to 4: lastPage 99 becomes 4, and bookmarks -1, 5 and 50 are
    // dropped. With 0 pages lastPage becomes 0 and every bookmark goes.
    state.clampTo(5);
    EXPECT_EQ(state.lastPage, 4);
    EXPECT_EQ(state.bookmarks, (QList<int>{0, 4}));
    state.clampTo(0);
    EXPECT_EQ(state.lastPage, 0);
    EXPECT_TRUE(state.bookmarks.isEmpty());
}

} // namespace
