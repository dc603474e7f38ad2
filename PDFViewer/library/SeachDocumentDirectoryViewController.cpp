#include "library/SeachDocumentDirectoryViewController.h"

#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "library/DocumentOpener.h"
#include "library/FileRowBuilder.h"
#include "library/PdfPasswordBox.h"
#include "shell/MTAppDelegate.h"
#include "shell/Utility.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"

#include <QResizeEvent>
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
    : ui::ViewController(parent) {
    m_search.onFinished = [this](const QStringList& paths) { showResults(paths); };
}

SeachDocumentDirectoryViewController::~SeachDocumentDirectoryViewController() = default;

void SeachDocumentDirectoryViewController::loadView() {
    auto* view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tblSearch = new ui::TableView(ui::TableView::Style::Plain, view);
    tblSearch->setRowHeight(FileRowBuilder::kRowHeight);
    tblSearch->setDataSource(this);
    tblSearch->setDelegate(this);
    tblSearch->installEventFilter(this);
    layout->addWidget(tblSearch, 1);
    setView(view);
}

void SeachDocumentDirectoryViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    singleTap = new ui::TapGestureRecognizer(1, this);
    singleTap->onAction = [this](ui::GestureRecognizer*) { ShowHideNavigationBar(); };
}

void SeachDocumentDirectoryViewController::viewWillAppear(bool) {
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
    removeSearchBar();
    auto* bar = new ui::SearchBar(view());
    bar->setBarStyle(ui::SearchBar::Style::BlackTranslucent);
    bar->setShowsCancelButton(true);
    bar->setAutocorrects(false);
    bar->setAutocapitalizes(false);
    bar->setPlaceholder(fnd::Localized::string(QStringLiteral("placeholderText")));
    bar->setTintColor(Utility::getColor(QStringLiteral("5193ce")));
    bar->setDelegate(this);
    static_cast<QVBoxLayout*>(view()->layout())->insertWidget(0, bar);
    searchBar = bar;
    bar->becomeFirstResponder();
    bar->cancelButton()->setEnabled(true);
}

void SeachDocumentDirectoryViewController::removeSearchBar() {
    if (!searchBar)
        return;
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
    arrNumberOffoundedFiles.clear();
    if (tblSearch)
        tblSearch->reloadData();
    const QString documents = Paths::documents();
    if (text.isEmpty() || !fnd::FileOps::isDirectory(documents)) {
        m_search.cancel();
        return;
    }
    fnd::FileSearch::Query query;
    query.root = documents;
    query.text = text;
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
    m_search.cancel();
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void SeachDocumentDirectoryViewController::scrollViewWillBeginDragging(ui::TableView*) {
    if (!searchBar)
        return;
    searchBar->resignFirstResponder();
    searchBar->cancelButton()->setEnabled(true);
}

// --- Table ---

int SeachDocumentDirectoryViewController::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    return int(arrNumberOffoundedFiles.size());
}

double SeachDocumentDirectoryViewController::tableViewHeightForRowAtIndexPath(ui::TableView*,
                                                                              const ui::IndexPath&) {
    return FileRowBuilder::kRowHeight;
}

ui::TableViewCell*
SeachDocumentDirectoryViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                     const ui::IndexPath& indexPath) {
    ui::TableViewCell* cell = FileRowBuilder::dequeueCell(*table);
    const FileRowBuilder rows(FileRowBuilder::Look::PathList, Paths::documents(), appDelegate);
    const FileEntry entry = rows.entryForPath(arrNumberOffoundedFiles.value(indexPath.row));
    rows.buildRow(cell, entry, false, table->width());
    return cell;
}

bool SeachDocumentDirectoryViewController::eventFilter(QObject* watched, QEvent* event) {
    // Rows are laid out for the table's width: build them again when it changes.
    if (watched == tblSearch && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->oldSize().width() != resize->size().width())
            tblSearch->reloadData();
    }
    return ui::ViewController::eventFilter(watched, event);
}

void SeachDocumentDirectoryViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table,
                                                                            const ui::IndexPath& indexPath) {
    table->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= arrNumberOffoundedFiles.size())
        return;
    strpath = arrNumberOffoundedFiles.at(indexPath.row);
    DocumentOpener& opener = documentOpener();
    if (opener.openFile(arrNumberOffoundedFiles, indexPath.row, kSearchRules) ==
        DocumentOpener::Opened::PasswordBox) {
        encryptView = opener.passwordBox();
        passwordTxtField = encryptView ? encryptView->passwordTxtField.data() : nullptr;
    }
}

// --- Opening ---

DocumentOpener& SeachDocumentDirectoryViewController::documentOpener() {
    if (!m_documentOpener) {
        m_documentOpener = new DocumentOpener(*this);
        m_documentOpener->willPresentViewer = [this] {
            if (auto* nav = navigationController())
                nav->setNavigationBarHidden(false);
        };
        m_documentOpener->willPushPreviewer = [this](preview::QLPreviewController* previewer) {
            removeSearchBar();
            if (auto* nav = navigationController())
                nav->setNavigationBarHidden(false);
            isNavController = false;
            if (singleTap)
                singleTap->addToView(previewer->view());
        };
    }
    return *m_documentOpener;
}

pdf::PdfViewDocument* SeachDocumentDirectoryViewController::document() const {
    return m_documentOpener ? m_documentOpener->document() : nullptr;
}

void SeachDocumentDirectoryViewController::popView() {
    if (m_documentOpener)
        m_documentOpener->closePasswordBox();
    encryptView = nullptr;
    passwordTxtField = nullptr;
}

void SeachDocumentDirectoryViewController::ShowHideNavigationBar() {
    auto* nav = navigationController();
    if (!nav)
        return;
    nav->setNavigationBarHidden(!isNavController);
    isNavController = !isNavController;
}
