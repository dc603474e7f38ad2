/*
 * Shows file paths as rows of a table and opens the picked one through a DocumentOpener created on
 * first use. loadView fills the view with the table, makes this screen its data source and
 * delegate, and watches its resizes. viewDidLoad adds a single-tap recognizer that toggles the
 * navigation bar. FileRowBuilder builds each row against the documents folder. openPath records
 * strpath and keeps the password box and its field when the opener needs a password.
 */
#include "library/PathListScreen.h"

#include "foundation/Paths.h"
#include "shared/FileRowBuilder.h"
#include "shared/PdfPasswordBox.h"
#include "shell/MTAppDelegate.h"
#include "ui/GestureRecognizer.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"

#include <QResizeEvent>
#include <QVBoxLayout>

PathListScreen::PathListScreen(QObject* parent) : ui::ViewController(parent) {}

PathListScreen::~PathListScreen() = default;

void PathListScreen::loadView() {
    ui::ViewController::loadView(); // the plain white view
    QWidget* view = this->view();
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_table = new ui::TableView(ui::TableView::Style::Plain, view);
    m_table->setRowHeight(FileRowBuilder::kRowHeight);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->installEventFilter(this);
    layout->addWidget(m_table, 1);
}

void PathListScreen::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    singleTap = new ui::TapGestureRecognizer(1, this);
    singleTap->onAction = [this](ui::GestureRecognizer*) { ShowHideNavigationBar(); };
}

bool PathListScreen::eventFilter(QObject* watched, QEvent* event) {
    // Rows are laid out for the table's width: build them again when it changes.
    if (watched == m_table && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        // Only a change of width rebuilds the rows; a change of height alone does not.
        if (resize->oldSize().width() != resize->size().width())
            m_table->reloadData();
    }
    return ui::ViewController::eventFilter(watched, event);
}

double PathListScreen::tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) {
    return FileRowBuilder::kRowHeight;
}

ui::TableViewCell* PathListScreen::pathCell(ui::TableView& table, const QString& path, const QString& shown) {
    ui::TableViewCell* cell = FileRowBuilder::dequeueCell(table);
    const FileRowBuilder rows(FileRowBuilder::Look::PathList, fnd::Paths::documents(), appDelegate);
    FileEntry entry = rows.entryForPath(path);
    // A row with no path but a display name shows that name instead.
    if (path.isEmpty() && !shown.isEmpty())
        entry.filename = shown;
    rows.buildRow(cell, entry, false, table.width());
    return cell;
}

void PathListScreen::openPath(const QStringList& items, int row, const DocumentOpener::Rules& rules) {
    strpath = items.value(row);
    DocumentOpener& opener = documentOpener();
    // The password box fields are set only when the opener answers PasswordBox.
    if (opener.openFile(items, row, rules) != DocumentOpener::Opened::PasswordBox)
        return;
    encryptView = opener.passwordBox();
    passwordTxtField = encryptView ? encryptView->passwordTxtField.data() : nullptr;
}

DocumentOpener& PathListScreen::documentOpener() {
    // The opener is made once. Before it pushes a previewer, the navigation bar is shown and
    // isNavController is set to false, so the next tap hides the bar. The single tap is also
    // attached to the previewer's view.
    if (!m_documentOpener) {
        m_documentOpener = new DocumentOpener(*this);
        m_documentOpener->willPushPreviewer = [this](preview::QLPreviewController* previewer) {
            if (auto* nav = navigationController())
                nav->setNavigationBarHidden(false);
            isNavController = false;
            if (singleTap)
                singleTap->addToView(previewer->view());
            prepareForPreviewer();
        };
    }
    return *m_documentOpener;
}

pdf::PdfViewDocument* PathListScreen::document() const {
    return m_documentOpener ? m_documentOpener->document() : nullptr;
}

void PathListScreen::popView() {
    // The box is closed and both pointers cleared, so no field refers to a closed box.
    if (m_documentOpener)
        m_documentOpener->closePasswordBox();
    encryptView = nullptr;
    passwordTxtField = nullptr;
}

void PathListScreen::ShowHideNavigationBar() {
    auto* nav = navigationController();
    if (!nav)
        return;
    // When isNavController is false the bar is hidden, and the flag then flips, so taps alternate
    // between hiding and showing the bar.
    nav->setNavigationBarHidden(!isNavController);
    isNavController = !isNavController;
}
