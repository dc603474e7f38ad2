#include "library/MTViewController.h"

#include "foundation/Clock.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/SettingsStore.h"
#include "library/AddNewFolderViewController.h"
#include "library/FileImport.h"
#include "library/PasteViewController.h"
#include "library/SeachDocumentDirectoryViewController.h"
#include "settings/ChangePrivatePasswordViewController.h"
#include "settings/PrivateAccessViewController.h"
#include "settings/SettingVIewController.h"
#include "shell/MTAppDelegate.h"
#include "shell/PendingScreen.h"
#include "shell/Utility.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NavigationController.h"
#include "ui/ResizingView.h"
#include "ui/SegmentedControl.h"
#include "ui/Toolbar.h"
#include "ui/Window.h"
#include "viewers/AudioRecordViewController.h"
#include "viewers/CreatePdfViewController.h"
#include "viewers/TextFileListViewController.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGridLayout>

using fnd::FileOps;
using fnd::Paths;

namespace {
const QString kTint = QStringLiteral("5193ce");

QString key(const char* k) {
    return fnd::Localized::string(QLatin1String(k));
}
} // namespace

MTViewController::MTViewController(QObject* parent) : ui::ViewController(parent) {}

MTViewController::~MTViewController() {
    // Alerts outlive their screen by a moment; they must not answer to a list that is gone.
    for (ui::AlertView* alert :
         {zipAlert.data(), alertRarFile.data(), alertRemove.data(), alrtimaportImages.data()}) {
        if (!alert)
            continue;
        alert->setDelegate(nullptr);
        alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    }
}

bool MTViewController::isRoot() const {
    return Paths::isDocumentsRoot(currentPath);
}
bool MTViewController::isPrivateFolder() const {
    return Paths::isSame(currentPath, Paths::privateFolder());
}

void MTViewController::loadView() {
    auto* view = new ui::ResizingView;
    view->setAutoFillBackground(true);

    tableViewFilesndFolder = new ui::TableView(ui::TableView::Style::Plain, view);
    tableViewFilesndFolder->setRowHeight(kRowHeight);
    tableViewFilesndFolder->setSectionHeaderHeight(kHeaderHeight);
    tableViewFilesndFolder->setDataSource(this);
    tableViewFilesndFolder->setDelegate(this);

    toolbar = new ui::Toolbar(view);
    const auto item = [this](const char* image, int tag, const char* action) {
        auto* b = new ui::BarButtonItem(ui::Image::named(QLatin1String(image)),
                                        ui::BarButtonItem::Style::Plain, this);
        b->setTag(tag);
        b->setToolTip(QLatin1String(action));
        b->onTap = [this](ui::BarButtonItem* sender) { ToolbarButton(sender->tag()); };
        return b;
    };
    const auto flex = [this] {
        return new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace, this);
    };
    toolbar->setItems({item("toolbar-download.png", Downloads, "Transfer"), flex(),
                       item("toolbar-newfolder.png", NewFolder, "New Folder"), flex(),
                       item("toolbar-pdf.png", PdfFromPhotos, "PDF from Photos"), flex(),
                       item("toolbar-notes.png", TextNotes, "Text Notes"), flex(),
                       item("toolbar-recorder.png", Recorder, "Recorder"), flex(),
                       item("toolbar-sort.png", Sort, "Sort")});

    // The edit bar takes the toolbar's place in edit mode; its actions come with the
    // selection operations.
    fileOperationView = new ui::Toolbar(view);

    downloadView = makePanel(view,
                             {{1, QStringLiteral("panel-wifi.png"), QStringLiteral("Wi-Fi Transfer")},
                              {2, QStringLiteral("panel-ftp.png"), QStringLiteral("FTP")},
                              {3, QStringLiteral("panel-cloud.png"), QStringLiteral("Cloud")},
                              {7, QStringLiteral("panel-box.png"), QStringLiteral("Box")},
                              {4, QStringLiteral("panel-queue.png"), QStringLiteral("Downloads")},
                              {5, QStringLiteral("panel-photos.png"), QStringLiteral("Photos")},
                              {6, QStringLiteral("panel-camera.png"), QStringLiteral("Camera")}},
                             3);
    sortContanierView = makePanel(view,
                                  {{1, QStringLiteral("sort-name.png"), QStringLiteral("Name")},
                                   {2, QStringLiteral("sort-date.png"), QStringLiteral("Date")},
                                   {3, QStringLiteral("sort-size.png"), QStringLiteral("Size")},
                                   {4, QStringLiteral("sort-type.png"), QStringLiteral("Type")}},
                                  1);
    view->onResize = [this] { layoutPanels(); };
    setView(view);
}

QWidget* MTViewController::makePanel(QWidget* parent, const QList<std::tuple<int, QString, QString>>& buttons,
                                     int columns) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(
        QStringLiteral("#panel { background: white; border: 1px solid #d5dde6; border-radius: 10px; }"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(4);
    const bool sort = columns == 1;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const auto& [tag, image, title] = buttons[i];
        auto* b = new ui::Button(ui::Button::Type::Custom, panel);
        b->setTag(tag);
        // Panel art is drawn at twice its size in points.
        const ui::Image art = ui::Image::named(image);
        const int points = sort ? 24 : 32;
        b->setImage(art.isNone() ? art
                                 : ui::Image(art.image().scaled(points, points, Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation)));
        b->setTitle(title);
        b->setTitleColor(Utility::getColor(QStringLiteral("3c619c")));
        b->setMinimumSize(sort ? QSize(128, 38) : QSize(84, 60));
        if (!sort && !fnd::Device::isPad()) {
            // A phone's panel stacks each picture over its title to fit the narrow screen.
            b->setImageAboveTitle(true);
            b->setFont(ui::Font::boldSystem(13));
            b->setMinimumSize(96, 58);
        }
        if (sort)
            b->onTap = [this](ui::Button* sender) { SortTheFilesAndFolder(sender->tag()); };
        else
            b->onTap = [this](ui::Button* sender) {
                hidePanels();
                downloadPanelButton(sender->tag());
            };
        grid->addWidget(b, int(i / columns), int(i % columns));
    }
    panel->adjustSize();
    panel->hide();
    return panel;
}

void MTViewController::layoutPanels() {
    QWidget* v = view();
    const int w = v->width(), h = v->height();
    const int barHeight = ui::Toolbar::kHeight;
    const int oldWidth = tableViewFilesndFolder->width();
    tableViewFilesndFolder->setGeometry(0, 0, w, h - barHeight);
    // Rows are laid out for the table's width: build them again when it changes.
    if (tableViewFilesndFolder->width() != oldWidth)
        refreshTableview();
    toolbar->setGeometry(0, h - barHeight, w, barHeight);
    fileOperationView->setGeometry(0, h - barHeight, w, barHeight);
    const bool landscape = !isPortrait;
    const int downloadX = fnd::Device::isPad() ? (landscape ? 90 : 55) : 6;
    // As many columns as fit: four on an iPad and a landscape phone, two on a portrait phone.
    for (int columns = 4; columns >= 2; --columns) {
        arrangePanel(downloadView, columns);
        if (downloadView->sizeHint().width() <= w - 2 * downloadX)
            break;
    }
    downloadView->adjustSize();
    // The panel always fits the screen, whatever the device and orientation.
    const int fittedX = std::max(0, std::min(downloadX, w - downloadView->width() - 6));
    downloadView->move(fittedX, h - barHeight - downloadView->height() - 4);
    sortContanierView->adjustSize();
    sortContanierView->move(w - sortContanierView->width() - (fnd::Device::isPad() ? 62 : 6),
                            h - barHeight - sortContanierView->height() - 4);
    downloadView->raise();
    sortContanierView->raise();
    fileOperationView->raise();
}

void MTViewController::arrangePanel(QWidget* panel, int columns) {
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    const QList<ui::Button*> buttons = panel->findChildren<ui::Button*>(Qt::FindDirectChildrenOnly);
    for (ui::Button* b : buttons)
        grid->removeWidget(b);
    for (qsizetype i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons[i], int(i / columns), int(i % columns));
    grid->activate();
}

void MTViewController::hidePanels() {
    if (downloadView)
        downloadView->hide();
    if (sortContanierView)
        sortContanierView->hide();
}

void MTViewController::viewDidLoad() {
    isEditing = false;
    selecetedAll = false;
    isPortrait = !fnd::Device::isLandscape();
    arrDictFolder.clear();
    arrDictFiles.clear();
    arrTemp.clear();

    auto& center = fnd::NotificationCenter::defaultCenter();
    m_observers.push_back(
        center.addObserver(QStringLiteral("CHANGEVIEW"), [this](const fnd::Notification&) { changeView(); }));
    m_observers.push_back(center.addObserver(QStringLiteral("ADDFOLDER"),
                                             [this](const fnd::Notification& n) { addFolderPosted(n); }));
    m_observers.push_back(
        center.addObserver(QStringLiteral("ADDZIPFILE"),
                           [this](const fnd::Notification& n) { addZipFile(n.object.toString()); }));
    m_observers.push_back(center.addObserver(QStringLiteral("PASTEDATA"),
                                             [this](const fnd::Notification& n) { pasteDataPosted(n); }));

    fileOperationView->hide();
    appDelegate = MTAppDelegate::shared();
    objpaste = std::make_unique<PasteViewController>();
    objAddNewFolder = std::make_unique<AddNewFolderViewController>();
    toolbar->setTintColor(Utility::getColor(kTint));
    fileOperationView->raise();
    if (currentPath.isEmpty())
        currentPath = Paths::documents();

    segementbar = new ui::SegmentedControl({QString(), key("navigation_btnEdit")});
    segementbar->setImageForSegmentAtIndex(ui::Image::named(QStringLiteral("searchbutton.png")), 0);
    segementbar->setToolTip(QStringLiteral("Search / Edit"));
    segementbar->setFixedSize(100, 34);
    segementbar->setMomentary(true);
    segementbar->setTintColor(Utility::getColor(kTint));
    segementbar->onValueChanged = [this](ui::SegmentedControl* s) {
        segmentAction(s->selectedSegmentIndex());
    };
    navigationItem().setRightBarButtonItem(new ui::BarButtonItem(segementbar.data(), this));
    tableViewFilesndFolder->setAllowsMultipleSelectionDuringEditing(true);
    setUpEditBarAndSwipePanel();
    layoutPanels();
}

void MTViewController::viewWillAppear(bool) {
    isEditing = false;
    if (appDelegate) {
        appDelegate->isMTViewController = true;
        appDelegate->normalMode = false;
        appDelegate->isFolderLocked = appDelegate->checkHasPassword();
    }
    toolbar->show();
    popView(); // a password box left under a viewer goes, with what was typed
    fileOperationView->hide();

    if (isRoot()) {
        setTitle(key("mtview_title"));
        navigationItem().setHidesBackButton(true);
        if (!btnSetting) {
            btnSetting = new ui::BarButtonItem(ui::Image::named(QStringLiteral("btnsettings-ipad.png")),
                                               ui::BarButtonItem::Style::Plain, this);
            btnSetting->setToolTip(QStringLiteral("Settings"));
            btnSetting->onTap = [this](ui::BarButtonItem*) { btnSettingClicked(); };
        }
        navigationItem().setLeftBarButtonItem(btnSetting);
    } else if (isPrivateFolder()) {
        setTitle(FileOps::lastPathComponent(currentPath).mid(1));
        auto* home = new ui::BarButtonItem(key("mtview_title"), ui::BarButtonItem::Style::Bordered, this);
        home->setBackShape(true); // it leads back up, like every other back button
        home->onTap = [this](ui::BarButtonItem*) { backToRootVC(); };
        navigationItem().setLeftBarButtonItem(home);
    } else {
        setTitle(FileOps::lastPathComponent(currentPath));
    }

    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(false);
        nav->setToolbarHidden(true);
    }
    hidePanels();
    setEditingAnimated(false, false);
    tableViewFilesndFolder->setEditing(false, true);
    segementbar->setTitleForSegmentAtIndex(key("navigation_btnEdit"), 1);
    arrTemp.clear();
    if (appDelegate)
        appDelegate->arrCopyPathWithName.clear();

    if (!_refreshHeaderView) {
        _refreshHeaderView = new ui::PullToRefreshHeader(tableViewFilesndFolder);
        _refreshHeaderView->setDelegate(this);
        _refreshHeaderView->refreshLastUpdatedDate();
    }
    getAlltheFilesAndFolderFromDirectory();
}

void MTViewController::viewWillDisappear(bool) {
    if (appDelegate)
        appDelegate->isMTViewController = false;
}

void MTViewController::ToolbarButton(int tag) {
    auto* nav = navigationController();
    switch (tag) {
    case Downloads:
        sortContanierView->hide();
        downloadView->setVisible(!downloadView->isVisible());
        downloadView->raise();
        break;
    case NewFolder:
        if (appDelegate) {
            appDelegate->strFullPath = currentPath;
            appDelegate->FolderType = 2;
            appDelegate->isPasteFolder = false; // a folder asked for here is created here
        }
        objAddNewFolder->docPath = currentPath;
        if (nav)
            nav->pushViewController(objAddNewFolder.get(), true);
        break;
    case PdfFromPhotos:
        if (appDelegate)
            appDelegate->strFullPath = currentPath;
        if (!obj_CreatePdfController)
            obj_CreatePdfController = std::make_unique<CreatePdfViewController>();
        if (nav)
            nav->pushViewController(obj_CreatePdfController.get(), true);
        break;
    case TextNotes:
        if (appDelegate)
            appDelegate->strFullPath = currentPath;
        if (nav)
            nav->pushViewController(std::make_unique<TextFileListViewController>(), true);
        break;
    case Recorder: {
        auto recorder = std::make_unique<AudioRecordViewController>();
        if (appDelegate)
            appDelegate->strFullPath = currentPath;
        presentViewController(std::make_unique<ui::NavigationController>(std::move(recorder)), true);
        break;
    }
    case Sort:
        downloadView->hide();
        sortContanierView->setVisible(!sortContanierView->isVisible());
        sortContanierView->raise();
        break;
    default:
        break;
    }
}

void MTViewController::segmentAction(int segment) {
    if (segment == 0) {
        if (auto* nav = navigationController())
            nav->pushViewController(std::make_unique<SeachDocumentDirectoryViewController>(), true);
        return;
    }
    if (segment == 1) {
        Editing();
        hidePanels();
    }
}

void MTViewController::btnSettingClicked() {
    if (auto* nav = navigationController())
        nav->pushViewController(std::make_unique<SettingVIewController>(), true);
}

void MTViewController::backToRootVC() {
    if (auto* nav = navigationController())
        nav->popToRootViewControllerAnimated(true);
}

void MTViewController::privatePasswordEditing() {
    auto* nav = navigationController();
    if (!nav)
        return;
    if (appDelegate && appDelegate->checkHasPassword()) {
        auto change = std::make_unique<ChangePrivatePasswordViewController>();
        change->ChangePasswordMode = 1;
        nav->pushViewController(std::move(change), true);
    } else {
        nav->pushViewController(std::make_unique<PrivateAccessViewController>(), true);
    }
}

void MTViewController::showIndicator(const QString& title) {
    if (appDelegate)
        appDelegate->showActivityIndicatorAndWithName(view(), title);
}

bool MTViewController::isCloudAvailable() const {
    const QString container = Paths::iCloudContainer();
    return !container.isEmpty() && QFileInfo(container).isDir();
}

void MTViewController::startQuery() {
    // The iCloud restore runs with the backup-folder feature.
}

bool MTViewController::openOtherAppFile(const QUrl& url) {
    // The handed-over file is copied in; nothing outside the library is ever removed. The user
    // hears of it once the copy is complete, or why it failed.
    const QString source = url.toLocalFile();
    const QPointer<MTViewController> self(this);
    const auto done = [self](const FileImport::Result& result) {
        if (!self)
            return;
        if (self->appDelegate)
            self->appDelegate->hideActivityIndicator();
        if (self->isViewLoaded() && self->isOnScreen())
            self->getAlltheFilesAndFolderFromDirectory();
        const QString title = key(result.ok ? "file_import_alert_title" : "file_import_failed_title");
        const QString message = result.ok
                                    ? key("file_import_alert_message")
                                    : key("file_import_failed_message") + QStringLiteral("\n") + result.error;
        (new ui::AlertView(title, message, nullptr, QStringLiteral("Ok"), {}))->show();
    };
    if (const QString problem = FileImport::problemWith(source); !problem.isEmpty()) {
        done({false, {}, problem});
        return false;
    }
    // A large copy runs off the GUI thread; the busy panel stands over the window meanwhile.
    if (QFileInfo(source).size() >= FileImport::kLargeFile && appDelegate)
        appDelegate->showActivityIndicatorAndWithName(appDelegate->window.get(), QStringLiteral("Importing"));
    FileImport::start(source, Paths::importedDocs(), this, done);
    return true;
}

bool MTViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) {
    if (fnd::SettingsStore::standard().boolForKey(QStringLiteral("ORIENTATION")))
        return false;
    if (fnd::Device::isLandscape(orientation) && isViewLoaded())
        refreshTableview();
    return true;
}

void MTViewController::willRotateToInterfaceOrientationDuration(fnd::Orientation orientation,
                                                                double duration) {
    if (fnd::SettingsStore::standard().boolForKey(QStringLiteral("ORIENTATION")))
        return;
    isPortrait = !fnd::Device::isLandscape(orientation);
    if (isViewLoaded())
        layoutPanels();
    fnd::RunLoop::after(
        this, duration, [this] { refreshTableview(); }, QStringLiteral("rotation"));
}

void MTViewController::refreshTableview() {
    tableViewFilesndFolder->reloadData();
    selectRowforLandscape();
}

void MTViewController::selectRowforLandscape() {
    const auto reselect = [this](const QList<FileEntry>& rows, int section) {
        for (int r = 0; r < rows.size(); ++r)
            if (arrTemp.contains(rows[r].filename))
                tableViewFilesndFolder->selectRowAtIndexPath({section, r}, true,
                                                             ui::TableView::ScrollPosition::None);
    };
    reselect(arrDictFolder, 0);
    reselect(arrDictFiles, 1);
}

void MTViewController::pullToRefreshHeaderDidTriggerRefresh(ui::PullToRefreshHeader*) {
    _reloading = true;
    getAlltheFilesAndFolderFromDirectory();
    fnd::RunLoop::after(
        this, 0.75, [this] { doneLoadingTableViewData(); }, QStringLiteral("refresh"));
}

QDateTime MTViewController::pullToRefreshHeaderDataSourceLastUpdated(ui::PullToRefreshHeader*) {
    return fnd::Clock::now();
}

void MTViewController::doneLoadingTableViewData() {
    arrTemp.clear();
    fileOperationView->hide();
    if (isEditing) {
        Editing();
        toolbar->show();
    }
    _reloading = false;
    _refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(tableViewFilesndFolder);
}

void MTViewController::scrollViewDidScroll(ui::TableView* table) {
    if (_refreshHeaderView)
        _refreshHeaderView->refreshScrollViewDidScroll(table);
    hidePanels();
}

void MTViewController::scrollViewWillBeginDragging(ui::TableView*) {
    hideSwipeViewAtOnce();
}

void MTViewController::scrollViewDidEndDraggingWillDecelerate(ui::TableView* table, bool) {
    if (_refreshHeaderView)
        _refreshHeaderView->refreshScrollViewDidEndDragging(table);
}
