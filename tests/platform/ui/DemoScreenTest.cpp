/*
 * Builds a two-level folder browser from toolkit parts and saves screenshots on iPad and iPhone,
 * with an alert on top. A second test captures a form sheet and a popover action sheet.
 * FolderScreen is a view controller that acts as its own table data source and delegate. loadView
 * builds a margin-free view holding a plain table, and viewDidLoad wires the table up and installs
 * the bar items. rows splits the entries into folders (section 0) and files (section 1). Selecting
 * a row deselects it and hands the entry to onOpen, which the test uses to push the second screen.
 */
#include "support/UiDriver.h"
#include "support/UiTest.h"
#include "ui/AlertView.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/SegmentedControl.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/Window.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

// A folder list the way the library screens will be written against the toolkit.
class FolderScreen : public ui::ViewController, ui::TableViewDataSource, ui::TableViewDelegate {
  public:
    // The folder flag decides the entry's section, not the order it was given in.
    struct Entry {
        QString name;
        QString detail;
        bool folder = false;
    };

    FolderScreen(const QString& title, QList<Entry> entries) : m_entries(std::move(entries)) {
        setTitle(title);
    }

    // This stays null until loadView has run.
    ui::TableView* table() const { return m_table; }
    // Optional. If it is unset, selecting a row only deselects it.
    std::function<void(const Entry&)> onOpen;

    void loadView() override {
        auto* view = new QWidget;
        auto* layout = new QVBoxLayout(view);
        // Zero margins let the table fill the whole view.
        layout->setContentsMargins(0, 0, 0, 0);
        m_table = new ui::TableView(ui::TableView::Style::Plain, view);
        layout->addWidget(m_table);
        setView(view);
    }
    void viewDidLoad() override {
        // m_table comes from loadView, so this relies on loadView running before viewDidLoad.
        m_table->setDataSource(this);
        m_table->setDelegate(this);
        auto* segments = new ui::SegmentedControl({QStringLiteral("Search"), QStringLiteral("Edit")});
        segments->setMomentary(true);
        segments->setFixedSize(130, 30);
        navigationItem().setRightBarButtonItem(new ui::BarButtonItem(segments));
        // The toolbar has nine items, with a flexible space between each pair of buttons: Add 0,
        // Compose 2, Sort 4, Action 6 and Refresh 8. The second test takes index 6 as Action.
        auto flexible = [] { return new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace); };
        setToolbarItems({new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Add), flexible(),
                         new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Compose), flexible(),
                         new ui::BarButtonItem(QStringLiteral("Sort"), ui::BarButtonItem::Style::Bordered),
                         flexible(), new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Action), flexible(),
                         new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Refresh)});
    }

    int numberOfSectionsInTableView(ui::TableView*) override { return 2; }
    int tableViewNumberOfRowsInSection(ui::TableView*, int section) override {
        // rows filters every entry on each call, so the count always matches the current list.
        return int(rows(section).size());
    }
    QString tableViewTitleForHeaderInSection(ui::TableView*, int section) override {
        return section == 0 ? QStringLiteral("Folders") : QStringLiteral("Files");
    }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                      const ui::IndexPath& ip) override {
        // A new cell is built only when no "entry" cell is free for reuse.
        auto* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("entry"));
        if (!cell)
            cell = new ui::TableViewCell(ui::TableViewCell::Style::Subtitle, QStringLiteral("entry"));
        // rows returns a temporary list, so the entry is copied out of it. A reference into that
        // list would dangle.
        const Entry entry = rows(ip.section)[ip.row];
        cell->textLabel()->setText(entry.name);
        cell->detailTextLabel()->setText(entry.detail);
        cell->imageView()->setImage(ui::Image::named(entry.folder ? "folder" : "document"));
        if (entry.folder)
            cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override {
        table->deselectRowAtIndexPath(ip, true);
        if (onOpen)
            onOpen(rows(ip.section)[ip.row]);
    }

  private:
    // Folders go to section 0 and everything else to section 1, each in the order given. For the
    // root screen that puts Backup, Work and Recipes in 0 and the two files in 1.
    QList<Entry> rows(int section) const {
        QList<Entry> out;
        for (const Entry& e : m_entries)
            if (e.folder == (section == 0))
                out.append(e);
        return out;
    }

    QList<Entry> m_entries;
    ui::TableView* m_table = nullptr;
};

class DemoScreen : public UiTest {};

TEST_F(DemoScreen, TwoLevelStackWithTableToolbarAndAlertLooksRight) {
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
    struct Case {
        fnd::DeviceFamily family;
        int height;
        const char* file;
    };
    for (const Case& c : {Case{fnd::DeviceFamily::iPad, 1024, "demo-ipad.png"},
                          Case{fnd::DeviceFamily::iPhone, 568, "demo-iphone.png"}}) {
        // Every object below is rebuilt on each pass, so each device starts from a fresh stack and
        // window.
        useDevice(c.family, c.height);
        // "Work" is row 1 of the folder section, which is what tapRow {0, 1} selects.
        FolderScreen root(QStringLiteral("Documents"), {{"Backup", "2 items", true},
                                                        {"Work", "14 items", true},
                                                        {"Recipes", "3 items", true},
                                                        {"User Guide.pdf", "Size:1.2 MB", false},
                                                        {"Notes.txt", "Size:4 KB", false}});
        FolderScreen work(QStringLiteral("Work"), {{"Invoices", "8 items", true},
                                                   {"Quarterly Report.pdf", "Size:2.4 MB", false},
                                                   {"Meeting Minutes.pdf", "Size:310 KB", false},
                                                   {"Budget 2026.pdf", "Size:96 KB", false},
                                                   {"Contract Draft.pdf", "Size:1.1 MB", false}});
        ui::NavigationController nav(&root);
        nav.navigationBar()->setTintColor(ui::Color::fromHex("5193ce"));
        nav.navigationBar()->setBackgroundImage(ui::Image::named("navigationbar-ipad.png"));
        nav.toolbar()->setTintColor(ui::Color::fromHex("5193ce"));
        nav.setToolbarHidden(false);
        root.navigationItem().setLeftBarButtonItem(
            new ui::BarButtonItem(QStringLiteral("Settings"), ui::BarButtonItem::Style::Bordered));
        // Only "Work" opens anything. nav and work are captured by reference and stay alive for
        // the whole pass.
        root.onOpen = [&](const FolderScreen::Entry& e) {
            if (e.name == "Work")
                nav.pushViewController(&work, true);
        };
        ui::Window window;
        window.setBackgroundImage(ui::Image::named("grid.png"));
        window.setRootViewController(&nav);
        window.makeKeyAndVisible();
        UiDriver driver(window);

        // Section 0 holds only the three folders, in the order they were given.
        EXPECT_EQ(UiDriver::rows(*root.table(), 0),
                  (QStringList{"Backup | 2 items >", "Work | 14 items >", "Recipes | 3 items >"}));
        UiDriver::tapRow(*root.table(), {0, 1});
        // After the push, the title list covers both screens and the back button carries the root
        // screen's title.
        ASSERT_EQ(driver.topScreen(), &work);
        EXPECT_EQ(driver.navigationTitles(), (QStringList{"Documents", "Work"}));
        EXPECT_EQ(nav.navigationBar()->backButtonTitle(), "Documents");
        ASSERT_TRUE(UiDriver::screenshot(window, folder + "/list-" + c.file));
        (new ui::AlertView(QStringLiteral("Delete 2 items?"), QStringLiteral("They cannot be brought back."),
                           nullptr, QStringLiteral("Cancel"), {QStringLiteral("Delete")}))
            ->show();

        const QString path = folder + "/" + c.file;
        ASSERT_TRUE(UiDriver::screenshot(window, path));
        const QImage shot(path);
        // The saved image is the window's size scaled by the device pixel ratio.
        ASSERT_EQ(shot.size(), window.size() * shot.devicePixelRatio());
        // The bar under the status strip carries the tint; the row area is white under the dimming.
        const QColor bar = shot.pixelColor(shot.width() - 4, 20 + 22);
        // The test expects blue to exceed red by more than 40 at that point in the bar.
        EXPECT_GT(bar.blue(), bar.red() + 40);
        // A landscape shot is taken with the alert still showing.
        ASSERT_TRUE(window.rotateTo(fnd::Orientation::LandscapeLeft));
        ASSERT_TRUE(UiDriver::screenshot(window, folder + "/landscape-" + c.file));
        // The alert is dismissed with index 0, the stack is detached from the window, and
        // orientation goes back to portrait, so the next pass starts clean.
        UiDriver::tapAlert(0);
        window.setRootViewController(nullptr);
        fnd::Device::setOrientation(fnd::Orientation::Portrait);
    }
}

} // namespace

namespace {

TEST_F(DemoScreen, FormSheetAndSheetPopoverOnIPad) {
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
    FolderScreen root(QStringLiteral("Documents"),
                      {{"Work", "14 items", true}, {"User Guide.pdf", "Size:1.2 MB", false}});
    ui::NavigationController nav(&root);
    nav.setToolbarHidden(false);
    ui::Window window;
    window.setRootViewController(&nav);
    window.makeKeyAndVisible();

    // The prompt is owned here until it is moved into its own navigation controller. The text
    // field is parented to the prompt's view.
    auto prompt = std::make_unique<ui::ViewController>();
    prompt->setTitle(QStringLiteral("New Folder"));
    auto* field = new ui::TextField(prompt->view());
    field->setPlaceholder(QStringLiteral("Folder name"));
    field->setGeometry(20, 30, 500, 36);
    prompt->navigationItem().setLeftBarButtonItem(
        new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Cancel));
    prompt->navigationItem().setRightBarButtonItem(
        new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Done));
    auto sheet = std::make_unique<ui::NavigationController>(std::move(prompt));
    sheet->setModalPresentationStyle(ui::ViewController::PresentationStyle::FormSheet);
    // Ownership of the sheet, and through it the prompt, passes to the presentation.
    root.presentViewController(std::move(sheet), false);
    ASSERT_TRUE(UiDriver::screenshot(window, folder + "/formsheet-ipad.png"));
    // The form sheet is dismissed before the action sheet is shown, so only one of them is ever
    // captured at a time.
    root.dismissViewControllerAnimated(false);

    // Index 6 is the Action item in the toolbar order set up in viewDidLoad.
    ui::BarButtonItem* action = root.toolbarItems().at(6);
    // With no delegate, the tap results are not recorded. "Delete" is the destructive button and
    // Cancel comes last.
    auto* choices = new ui::ActionSheet({}, nullptr, "Cancel", "Delete", {"E-mail", "Open In...", "Print"});
    choices->showFromBarButtonItem(action, true);
    EXPECT_TRUE(choices->isPopover());
    ASSERT_TRUE(UiDriver::screenshot(window, folder + "/sheet-ipad.png"));
    // The sheet is closed by code with Cancel's index, which counts as a dismissal and not a
    // click.
    choices->dismissWithClickedButtonIndexAnimated(choices->cancelButtonIndex(), false);
}

} // namespace
