/*
 * Searches the Documents folder as the user types and lists the full paths found. A tapped path
 * opens through PathListScreen with rules that record it as recent. Each time the screen appears,
 * a new search bar is built at the top of the view; it is removed before the previewer shows. Each
 * text change restarts m_search, whose onFinished fills arrNumberOffoundedFiles and reloads the
 * table.
 */
#include "library/SeachDocumentDirectoryViewController.h"

#include "common/ThemePalette.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "shell/MTAppDelegate.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"

#include <QVBoxLayout>

using fnd::Paths;

namespace {
// Search results open by their exact extension and are recorded; the viewers never page into
// the private folder while it is locked.
constexpr DocumentOpener::Rules kSearchRules{.recordsRecent = true,
                                             .imagesInViewer = false,
                                             .lowerCasesExtension = false,
                                             .guardsPrivateFolder = true,
                                             .checksExistence = true};
} // namespace

SeachDocumentDirectoryViewController::SeachDocumentDirectoryViewController(QObject* parent)
    : PathListScreen(parent) {
    // Results reach the table only through this callback, which is set once for the life of the
    // screen.
    m_search.onFinished = [this](const QStringList& paths) { showResults(paths); };
}

SeachDocumentDirectoryViewController::~SeachDocumentDirectoryViewController() = default;

void SeachDocumentDirectoryViewController::viewDidLoad() {
    PathListScreen::viewDidLoad();
    tblSearch = table();
    // The viewer is presented over the whole window, with the bar it expects.
    documentOpener().willPresentViewer = [this] {
        if (auto* nav = navigationController())
            nav->setNavigationBarHidden(false);
    };
}

void SeachDocumentDirectoryViewController::viewWillAppear(bool) {
    // appDelegate is set here, on every appearance, before searchDocument reads isFolderLocked.
    appDelegate = MTAppDelegate::shared();
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        nav->setToolbarHidden(true);
    }
    isNavController = false;
    popView();
    // A new, empty bar every time; the results stay until the text changes.
    makeSearchBar();
}

void SeachDocumentDirectoryViewController::makeSearchBar() {
    // Any old bar is dropped first, so the layout never holds two bars.
    removeSearchBar();
    auto* bar = new ui::SearchBar(view());
    bar->setBarStyle(ui::SearchBar::Style::BlackTranslucent);
    bar->setShowsCancelButton(true);
    bar->setAutocorrects(false);
    bar->setAutocapitalizes(false);
    bar->setPlaceholder(fnd::Localized::string(QStringLiteral("placeholderText")));
    bar->setTintColor(ThemePalette::tint());
    bar->setDelegate(this);
    // The cast relies on loadView giving the view a QVBoxLayout. Index 0 puts the bar above the
    // table.
    static_cast<QVBoxLayout*>(view()->layout())->insertWidget(0, bar);
    searchBar = bar;
    bar->becomeFirstResponder();
    bar->cancelButton()->setEnabled(true);
}

void SeachDocumentDirectoryViewController::removeSearchBar() {
    if (!searchBar)
        return;
    // The delegate is detached before deleteLater, so the bar sends no more events before it is
    // destroyed; hide takes it out of sight at once.
    searchBar->setDelegate(nullptr);
    searchBar->hide();
    searchBar->deleteLater();
    searchBar = nullptr;
}

// --- Search ---

void SeachDocumentDirectoryViewController::searchBarTextDidChange(ui::SearchBar* bar, const QString& text) {
    if (bar)
        bar->setShowsCancelButton(true);
    searchDocument(text);
}

void SeachDocumentDirectoryViewController::searchDocument(const QString& text) {
    // The old results are cleared and the empty table is shown at once, before the new search
    // answers.
    arrNumberOffoundedFiles.clear();
    if (tblSearch)
        tblSearch->reloadData();
    const QString documents = Paths::documents();
    // Empty text, or a missing Documents folder, cancels any search still running and leaves the
    // table empty.
    if (text.isEmpty() || !fnd::FileOps::isDirectory(documents)) {
        m_search.cancel();
        return;
    }
    fnd::FileSearch::Query query;
    query.root = documents;
    query.text = text;
    // Files with the zip extension are never listed.
    query.excludedExtensions = {QStringLiteral("zip")};
    // A locked private folder keeps even its file names to itself.
    if (appDelegate && appDelegate->isFolderLocked)
        query.skippedFolders = {Paths::privateFolder()};
    m_search.start(query);
}

void SeachDocumentDirectoryViewController::showResults(const QStringList& paths) {
    arrNumberOffoundedFiles = paths;
    if (tblSearch)
        tblSearch->reloadData();
}

void SeachDocumentDirectoryViewController::searchBarSearchButtonClicked(ui::SearchBar* bar) {
    bar->resignFirstResponder();
    bar->cancelButton()->setEnabled(true);
}

void SeachDocumentDirectoryViewController::searchBarCancelButtonClicked(ui::SearchBar*) {
    // Cancel stops the search and pops the screen.
    m_search.cancel();
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void SeachDocumentDirectoryViewController::scrollViewWillBeginDragging(ui::TableView*) {
    if (!searchBar)
        return;
    // Dragging the results hides the keyboard and leaves Cancel usable.
    searchBar->resignFirstResponder();
    searchBar->cancelButton()->setEnabled(true);
}

// --- Table ---

int SeachDocumentDirectoryViewController::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    return int(arrNumberOffoundedFiles.size());
}

ui::TableViewCell*
SeachDocumentDirectoryViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                     const ui::IndexPath& indexPath) {
    return pathCell(*table, arrNumberOffoundedFiles.value(indexPath.row));
}

void SeachDocumentDirectoryViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table,
                                                                            const ui::IndexPath& indexPath) {
    table->deselectRowAtIndexPath(indexPath, true);
    // A tap on a row that is no longer among the results, for example after new text cleared them,
    // does nothing.
    if (indexPath.row < 0 || indexPath.row >= arrNumberOffoundedFiles.size())
        return;
    openPath(arrNumberOffoundedFiles, indexPath.row, kSearchRules);
}

// The previewer takes the whole screen: the search bar goes, and comes back new.
void SeachDocumentDirectoryViewController::prepareForPreviewer() {
    // viewWillAppear builds a new bar on the way back.
    removeSearchBar();
}
