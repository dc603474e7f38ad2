/*
 * Shows the application delegate's download list as a table, and lets the user cancel entries or
 * clear the list. Rows are built from the delegate's arrDownloadLink and intIndexToDownload. The
 * delegate also owns the single progress bar. The cell builder lends that bar to the running row
 * inside a BarSlot, which unparents it again when the row is torn down. viewDidLoad registers the
 * table as the delegate's tblViewRef. The destructor clears that reference only if it still points
 * at this table, so the delegate is not left holding a destroyed table.
 */
#include "cloud/FileDownloadingViewController.h"

#include "common/ThemePalette.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"
#include "widgets/ProgressBar.h"

using fnd::FileOps;

namespace {

// Holds the one shared progress bar while its row is shown. A reused row is emptied: the bar
// leaves with its slot instead of being deleted with it.
class BarSlot : public QWidget {
  public:
    using QWidget::QWidget;
    // The bar is hidden and unparented before QWidget's destructor deletes its children, so the
    // shared bar outlives the slot instead of dying with it.
    ~BarSlot() override {
        for (auto* bar : findChildren<widgets::ProgressBar*>(Qt::FindDirectChildrenOnly)) {
            bar->hide();
            bar->setParent(nullptr);
        }
    }
};

} // namespace

FileDownloadingViewController::FileDownloadingViewController(QObject* parent) : ui::ViewController(parent) {}

FileDownloadingViewController::~FileDownloadingViewController() {
    // The state object may have gone first (at quit).
    if (MTAppDelegate* app = MTAppDelegate::shared(); app && app->tblViewRef == tblView)
        app->tblViewRef = nullptr;
}

void FileDownloadingViewController::loadView() {
    tblView = new ui::TableView(ui::TableView::Style::Plain);
    tblView->setRowHeight(kRowHeight);
    tblView->setDataSource(this);
    tblView->setDelegate(this);
    setView(tblView);
}

void FileDownloadingViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    if (appDelegate)
        appDelegate->tblViewRef = tblView;
    setTitle(QStringLiteral("Downloads"));
    auto* clear = new ui::BarButtonItem(QStringLiteral("Clear"), ui::BarButtonItem::Style::Plain, this);
    clear->onTap = [this](ui::BarButtonItem*) { clearList(); };
    navigationItem().setRightBarButtonItem(clear);
    auto* cancel = new ui::BarButtonItem(QStringLiteral("Cancel"), ui::BarButtonItem::Style::Plain, this);
    cancel->setClosesScreen(true);
    cancel->onTap = [this](ui::BarButtonItem*) { Cancel(); };
    navigationItem().setLeftBarButtonItem(cancel);
}

void FileDownloadingViewController::viewWillAppear(bool) {
    // The rows are rebuilt from the delegate's list each time the screen shows, because the list
    // lives outside this screen.
    if (tblView)
        tblView->reloadData();
}

void FileDownloadingViewController::Cancel() {
    dismissViewControllerAnimated(true);
}

void FileDownloadingViewController::clearList() {
    if (appDelegate)
        appDelegate->clearDownloadList();
}

void FileDownloadingViewController::cancelDownload(int row) {
    if (appDelegate)
        appDelegate->cancelDownloadAt(row);
}

int FileDownloadingViewController::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    // With no delegate the table is empty; otherwise there is one row for each download link.
    return appDelegate ? int(appDelegate->arrDownloadLink.size()) : 0;
}

ui::TableViewCell* FileDownloadingViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                                 const ui::IndexPath& ip) {
    // A reused cell comes back emptied: its labels and buttons are made again below.
    ui::TableViewCell* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("cell"));
    if (!cell)
        cell = new ui::TableViewCell(ui::TableViewCell::Style::Default, QStringLiteral("cell"));
    // A row outside the delegate's list gets a blank cell rather than indexing past the end.
    if (!appDelegate || ip.row >= appDelegate->arrDownloadLink.size())
        return cell;
    const DownloadLink& link = appDelegate->arrDownloadLink.at(ip.row);
    // The state is worked out from the row's position relative to the index being downloaded,
    // together with the link itself.
    const DownloadLinkState state = downloadLinkState(ip.row, appDelegate->intIndexToDownload, link);
    const int width = table->width();
    QWidget* content = cell->contentView();
    // Image names carry the device kind, for example rowseperator-ipad.png on a tablet.
    const QString device = fnd::Device::isPad() ? QStringLiteral("ipad") : QStringLiteral("iphone");

    auto* separator =
        new ui::ImageView(ui::Image::named(QStringLiteral("rowseperator-%1.png").arg(device)), content);
    // At y 70 in the 72-point row, the 2-point separator fills the row's last two points.
    separator->setGeometry(0, 70, width, 2);

    const QString name = FileOps::lastPathComponent(link.filePath);
    auto* nameLabel = new ui::Label(name, content);
    appDelegate->formatTheFileNameLabel(nameLabel);
    nameLabel->setFont(ThemePalette::boldFont(16));
    nameLabel->setGeometry(70, 10, width - 110, 23);

    // The state sits right-aligned under the cancel button, clear of a check mark.
    const bool done = state == DownloadLinkState::Complete || state == DownloadLinkState::Skipped;
    const int accessory = done ? 34 : 0;
    // For example, on a 320-wide table a Skipped row has a 170-wide label beside a 34-point check
    // mark, so the label starts at 320-10-170-34 = 106. A Failed row has no check mark, so its
    // label starts at 320-10-60 = 250.
    const int stateWidth = state == DownloadLinkState::Skipped  ? 170
                           : state == DownloadLinkState::Failed ? 60
                                                                : 100;
    auto* stateLabel = new ui::Label(downloadLinkStateText(state), content);
    appDelegate->formatTheFileNameLabel(stateLabel);
    stateLabel->setFont(ui::Font::boldSystem(13));
    stateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stateLabel->setGeometry(width - 10 - stateWidth - accessory, 42, stateWidth, 20);

    // Why an entry failed, in up to two lines under its name, clear of the state.
    if (state == DownloadLinkState::Failed && !link.reason.isEmpty()) {
        auto* reason = new ui::Label(link.reason, content);
        appDelegate->formatDetailFileName(reason);
        reason->setNumberOfLines(2);
        reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The reason runs from x 70 to 20 points before the state label: a width of 320 gives
        // 320-70-60-20 = 170. The max stops a narrow table from giving a negative width.
        reason->setGeometry(70, 34, std::max(0, width - 70 - stateWidth - 20), 34);
        reason->setToolTip(link.reason);
    }

    ui::Image image = appDelegate->getTheImage(FileOps::pathExtension(name).toLower());
    // An extension with no known icon falls back to the generic file image.
    if (image.isNone())
        image = ui::Image::named(QStringLiteral("btnotherfile-ipad.png"));
    auto* icon = new ui::ImageView(image, content);
    icon->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    icon->setGeometry(10, 10, 40, 40);

    const bool pending = state == DownloadLinkState::Running || state == DownloadLinkState::Waiting;
    if (pending) {
        auto* cancel = new ui::Button(ui::Button::Type::RoundedRect, content);
        cancel->setTitle(QStringLiteral("x"));
        // The row number is kept in the button's tag, so a tap cancels the entry this cell showed
        // when it was built.
        cancel->setTag(ip.row);
        cancel->setGeometry(width - 40, 12, 24, 24);
        cancel->onTap = [this](ui::Button* b) { cancelDownload(b->tag()); };
    }
    // Only the running row takes the bar, and only while the delegate has one.
    if (state == DownloadLinkState::Running && appDelegate->progressBarDownloadPDF) {
        auto* slot = new BarSlot(content);
        // The slot is capped at 240 wide and shrinks with the table: a width of 320 gives min(240,
        // 140) = 140.
        slot->setGeometry(60, 38, std::min(240, width - 180), 25);
        widgets::ProgressBar* bar = appDelegate->progressBarDownloadPDF.get();
        // Reparenting moves the single bar out of whichever row held it before.
        bar->setParent(slot);
        bar->setGeometry(0, 0, slot->width(), 25);
        // show() is needed because setParent leaves a widget hidden.
        bar->show();
    }
    cell->setAccessoryType(done ? ui::TableViewCell::Accessory::Checkmark
                                : ui::TableViewCell::Accessory::None);
    return cell;
}

void FileDownloadingViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table,
                                                                     const ui::IndexPath& ip) {
    // Selecting a row does nothing except clear the highlight.
    table->deselectRowAtIndexPath(ip, true);
}
