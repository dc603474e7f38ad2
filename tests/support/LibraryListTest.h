#pragma once
#include "support/AppHarness.h"
#include "ui/IndexPath.h"

#include <QString>
#include <QStringList>

namespace ui {
class TableView;
} // namespace ui

// A launched application with the main list on top: the set-up the library-list tests share.
class LibraryListTest : public AppTest {
  protected:
    void SetUp() override;

    class MTViewController& list() const {
        return *topList();
    }
    ui::TableView& table() const;
    void relist();
    // The rows of a section as the user sees them, and their names alone.
    QStringList rows(int section) const;
    QStringList rowNames(int section) const;
    // Where a name is listed: section and row, or row -1 when it is not.
    using AppTest::rowOf;
    ui::IndexPath rowOf(const QString& name) const;

    QString docs; // the canonical Documents folder
};
