#include "library/RecentFileViewController.h"

#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "library/DocumentOpener.h"
#include "library/FileRowBuilder.h"
#include "library/PdfPasswordBox.h"
#include "library/RecentPath.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/GestureRecognizer.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
// Entries open by their exact extension and keep their place in the list; the viewers never
// page into the private folder while it is locked.
constexpr DocumentOpener::Rules kRecentRules{.recordsRecent = false,
                                             .imagesInViewer = true,
                                             .lowerCasesExtension = false,
                                             .guardsPrivateFolder = true,
                                             .checksExistence = true};
} // namespace

RecentFileViewController::RecentFileViewController(QObject* parent) : ui::ViewController(parent) {}

RecentFileViewController::~RecentFileViewController() = default;

void RecentFileViewController::loadView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    tblRecentFile = new ui::TableView(ui::TableView::Style::Plain, view);
    tblRecentFile->setRowHeight(FileRowBuilder::kRowHeight);
    tblRecentFile->setSectionHeaderHeight(FileRowBuilder::kHeaderHeight);
    tblRecentFile->setDataSource(this);
    tblRecentFile->setDelegate(this);
    tblRecentFile->installEventFilter(this);
    layout->addWidget(tblRecentFile, 1);
    setView(view);
}

void RecentFileViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    singleTap = new ui::TapGestureRecognizer(1, this);
    singleTap->onAction = [this](ui::GestureRecognizer*) { ShowHideNavigationBar(); };
    setTitle(fnd::Localized::string(QStringLiteral("Recent_bartitle")));
    tblRecentFile->reloadData();
    auto* clear = new ui::BarButtonItem(fnd::Localized::string(QStringLiteral("Recent_btnClear")),
                                        ui::BarButtonItem::Style::Plain, this);
    clear->onTap = [this](ui::BarButtonItem*) { clearAllData(); };
    navigationItem().setRightBarButtonItem(clear);
}

void RecentFileViewController::viewWillAppear(bool) {
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(false);
        nav->setToolbarHidden(true);
    }
    isNavController = false;
    popView();
    // A viewer may have deleted or renamed what an entry names.
    tblRecentFile->reloadData();
}

int RecentFileViewController::entryCount() const {
    return appDelegate ? int(appDelegate->arrRecentFile.size()) : 0;
}

QStringList RecentFileViewController::rerootedEntries() const {
    QStringList paths;
    if (appDelegate)
        for (const QString& stored : appDelegate->arrRecentFile)
            paths << RecentPath::reroot(stored);
    return paths;
}

void RecentFileViewController::clearAllData() {
    if (!appDelegate)
        return;
    appDelegate->arrRecentFile.clear();
    tblRecentFile->reloadData();
    appDelegate->synchronizeArray();
}

// --- Table ---

int RecentFileViewController::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    return entryCount();
}

double RecentFileViewController::tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) {
    return FileRowBuilder::kRowHeight;
}

double RecentFileViewController::tableViewHeightForHeaderInSection(ui::TableView*, int) {
    return entryCount() == 0 ? 0 : FileRowBuilder::kHeaderHeight;
}

QWidget* RecentFileViewController::tableViewViewForHeaderInSection(ui::TableView* table, int) {
    const FileRowBuilder rows(FileRowBuilder::Look::PathList, fnd::Paths::documents(), appDelegate);
    // The recent list wears the files' separator and its count.
    return rows.headerView(1, entryCount(), table->width());
}

ui::TableViewCell* RecentFileViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                            const ui::IndexPath& indexPath) {
    ui::TableViewCell* cell = FileRowBuilder::dequeueCell(*table);
    const FileRowBuilder rows(FileRowBuilder::Look::PathList, fnd::Paths::documents(), appDelegate);
    const QString stored = appDelegate ? appDelegate->arrRecentFile.value(indexPath.row) : QString();
    const QString path = RecentPath::reroot(stored);
    FileEntry entry = rows.entryForPath(path);
    if (path.isEmpty())
        entry.filename = RecentPath::shownName(stored);
    rows.buildRow(cell, entry, false, table->width());
    return cell;
}

bool RecentFileViewController::eventFilter(QObject* watched, QEvent* event) {
    // Rows and header are laid out for the table's width: build them again when it changes.
    if (watched == tblRecentFile && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->oldSize().width() != resize->size().width())
            tblRecentFile->reloadData();
    }
    return ui::ViewController::eventFilter(watched, event);
}

void RecentFileViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table,
                                                                const ui::IndexPath& indexPath) {
    table->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= entryCount())
        return;
    const QStringList entries = rerootedEntries();
    strpath = entries.at(indexPath.row);
    DocumentOpener& opener = documentOpener();
    if (opener.openFile(entries, indexPath.row, kRecentRules) == DocumentOpener::Opened::PasswordBox) {
        encryptView = opener.passwordBox();
        passwordTxtField = encryptView ? encryptView->passwordTxtField.data() : nullptr;
    }
}

// --- Opening ---

void RecentFileViewController::openTheCustomImageView(const QString& path) {
    const QStringList entries = rerootedEntries();
    documentOpener().openImageViewer(entries, int(entries.indexOf(path)),
                                     appDelegate && appDelegate->isFolderLocked);
}

DocumentOpener& RecentFileViewController::documentOpener() {
    if (!m_documentOpener) {
        m_documentOpener = new DocumentOpener(*this);
        m_documentOpener->willPushPreviewer = [this](preview::QLPreviewController* previewer) {
            isNavController = false;
            if (singleTap)
                singleTap->addToView(previewer->view());
        };
    }
    return *m_documentOpener;
}

pdf::PdfViewDocument* RecentFileViewController::document() const {
    return m_documentOpener ? m_documentOpener->document() : nullptr;
}

void RecentFileViewController::popView() {
    if (m_documentOpener)
        m_documentOpener->closePasswordBox();
    encryptView = nullptr;
    passwordTxtField = nullptr;
}

void RecentFileViewController::ShowHideNavigationBar() {
    auto* nav = navigationController();
    if (!nav)
        return;
    nav->setNavigationBarHidden(!isNavController);
    isNavController = !isNavController;
}

// --- Rotation ---

bool RecentFileViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    if (isViewLoaded())
        tblRecentFile->reloadData();
    return true;
}

void RecentFileViewController::willRotateToInterfaceOrientationDuration(fnd::Orientation, double) {
    if (isViewLoaded())
        tblRecentFile->reloadData();
}
