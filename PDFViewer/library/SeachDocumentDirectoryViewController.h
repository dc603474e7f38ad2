#pragma once
#include "foundation/FileSearch.h"
#include "ui/SearchBar.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QStringList>

class DocumentOpener;
class MTAppDelegate;
class PdfPasswordBox;
namespace pdf {
class PdfViewDocument;
}
namespace ui {
class TapGestureRecognizer;
class TextField;
} // namespace ui

// Finds files anywhere in the library by a piece of their path and opens them. Every change
// of the text searches the whole library again, off the GUI thread: typing never waits, and a
// new keystroke drops the search still running.
class SeachDocumentDirectoryViewController : public ui::ViewController,
                                             public ui::TableViewDataSource,
                                             public ui::TableViewDelegate,
                                             public ui::SearchBarDelegate {
    Q_OBJECT
  public:
    explicit SeachDocumentDirectoryViewController(QObject* parent = nullptr);
    ~SeachDocumentDirectoryViewController() override;

    QPointer<ui::TableView> tblSearch;
    QPointer<ui::SearchBar> searchBar;
    // Full paths of the files found, in the order found.
    QStringList arrNumberOffoundedFiles;
    QString strpath;
    QPointer<ui::TapGestureRecognizer> singleTap;
    bool isNavController = false;
    QPointer<PdfPasswordBox> encryptView;
    QPointer<ui::TextField> passwordTxtField;
    MTAppDelegate* appDelegate = nullptr;

    // --- Search ---
    void searchBarTextDidChange(ui::SearchBar* bar, const QString& text) override;
    void searchBarSearchButtonClicked(ui::SearchBar* bar) override;
    void searchBarCancelButtonClicked(ui::SearchBar* bar) override;
    void searchDocument(const QString& text);
    // Whether a search is still running (its results not yet shown).
    bool isSearching() const { return m_search.isRunning(); }
    // Blocks until the running search has delivered (tests).
    void waitForSearch() { m_search.waitForPending(); }

    // --- Opening ---
    pdf::PdfViewDocument* document() const;
    void popView();
    void ShowHideNavigationBar();
    DocumentOpener& documentOpener();

    // --- Table ---
    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::TableView* table) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void makeSearchBar();
    void removeSearchBar();
    void showResults(const QStringList& paths);

    fnd::FileSearch m_search;
    QPointer<DocumentOpener> m_documentOpener;
};
