/*
 * Base for the library-list tests. SetUp runs the shared set-up, launches the application and
 * reads the Documents path only after launch(). The other helpers reach the top list's table
 * through list() and read or look up its rows.
 */
#include "support/LibraryListTest.h"

#include "foundation/Paths.h"
#include "library/MTViewController.h"
#include "support/UiDriver.h"
#include "ui/TableView.h"

void LibraryListTest::SetUp() {
    AppTest::SetUp();
    launch();
    docs = fnd::Paths::documents();
}

ui::TableView& LibraryListTest::table() const {
    return *list().table();
}

void LibraryListTest::relist() {
    list().getAlltheFilesAndFolderFromDirectory();
}

QStringList LibraryListTest::rows(int section) const {
    return UiDriver::rows(table(), section);
}

QStringList LibraryListTest::rowNames(int section) const {
    QStringList out;
    // Keeps the text before the first " | " and removes every "* ", so a row "* a.pdf | 2 KB"
    // gives "a.pdf".
    for (const QString& r : rows(section))
        out << r.section(QStringLiteral(" | "), 0, 0).remove(QStringLiteral("* "));
    return out;
}

ui::IndexPath LibraryListTest::rowOf(const QString& name) const {
    return AppTest::rowOf(list(), name);
}
