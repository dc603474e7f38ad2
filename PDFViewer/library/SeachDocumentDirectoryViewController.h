#pragma once
#include "foundation/FileSearch.h"
#include "library/PathListScreen.h"
#include "ui/SearchBar.h"

// Finds files anywhere in the library by a piece of their path and opens them. Every change
// of the text searches the whole library again, off the GUI thread: typing never waits, and a
// new keystroke drops the search still running.
class SeachDocumentDirectoryViewController : public PathListScreen, public ui::SearchBarDelegate {
    Q_OBJECT
  public:
    explicit SeachDocumentDirectoryViewController(QObject* parent = nullptr);
    ~SeachDocumentDirectoryViewController() override;

    QPointer<ui::TableView> tblSearch;
    QPointer<ui::SearchBar> searchBar;
    // Full paths of the files found, in the order found.
    QStringList arrNumberOffoundedFiles;

    // --- Search ---
    void searchBarTextDidChange(ui::SearchBar* bar, const QString& text) override;
    void searchBarSearchButtonClicked(ui::SearchBar* bar) override;
    void searchBarCancelButtonClicked(ui::SearchBar* bar) override;
    void searchDocument(const QString& text);
    // Whether a search is still running (its results not yet shown).
    bool isSearching() const { return m_search.isRunning(); }
    // Blocks until the running search has delivered (tests).
    void waitForSearch() { m_search.waitForPending(); }

    // --- Table ---
    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::TableView* table) override;

  protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForPreviewer() override;

  private:
    void makeSearchBar();
    void removeSearchBar();
    void showResults(const QStringList& paths);

    fnd::FileSearch m_search;
};
