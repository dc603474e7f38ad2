/*
 * Runs the main document list for one folder: a two-section table (folders in section 0, files in
 * section 1), a bottom toolbar, and an edit bar that covers the toolbar in edit mode. loadView
 * builds the widgets and must run before viewDidLoad, which registers notification observers and
 * the search/edit control. viewWillAppear resets edit mode, picks the title and left button for
 * the kind of folder, and lists the folder again. Toolbar taps arrive as tags in ToolbarButton,
 * the panels report through callbacks, and resizing, rotation and pull to refresh end in
 * layoutPanels or refreshTableview. The accessors at the end hand the widgets to helper code.
 */
#include "library/MTViewController.h"
#include "common/LocalizedKey.h"
#include "common/Names.h"
#include "common/ThemePalette.h"
#include "foundation/MetadataQuery.h"
#include "shared/NamePromptFlow.h"
#include "shared/PasteFlow.h"

#include "common/PendingScreen.h"
#include "common/Utility.h"
#include "foundation/Clock.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/SettingsStore.h"
#include "library/EditBar.h"
#include "library/PrivateHandOver.h"
#include "library/SeachDocumentDirectoryViewController.h"
#include "library/ToolbarPanels.h"
#include "settings/ChangePrivatePasswordViewController.h"
#include "settings/PrivateAccessViewController.h"
#include "settings/SettingVIewController.h"
#include "shared/AddNewFolderViewController.h"
#include "shared/PasteViewController.h"
#include "shared/PdfPasswordBox.h"
#include "shell/MTAppDelegate.h"
#include "ui/ActionSheet.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NavigationController.h"
#include "ui/Popover.h"
#include "ui/PullToRefreshHeader.h"
#include "ui/ResizingView.h"
#include "ui/SegmentedControl.h"
#include "ui/TextField.h"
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

MTViewController::MTViewController(QObject* parent) : ui::ViewController(parent) {}

// Each alert that still exists loses its delegate before it is dismissed, so the dismissal cannot
// call back into this object; alerts already gone are skipped.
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
    // The controller is both data source and delegate of the table.
    tableViewFilesndFolder->setDataSource(this);
    tableViewFilesndFolder->setDelegate(this);

    toolbar = new ui::Toolbar(view);
    // Every toolbar button carries its tag, and a tap hands that tag to ToolbarButton, which picks
    // the action.
    const auto item = [this](const char* image, int tag, const char* action) {
        auto* b = new ui::BarButtonItem(ui::Image::named(QLatin1String(image)),
                                        ui::BarButtonItem::Style::Plain, this);
        b->setTag(tag);
        b->setToolTip(QLatin1String(action));
        b->onTap = [this](ui::BarButtonItem* sender) { ToolbarButton(sender->tag()); };
        return b;
    };
    // Flexible spaces between the six buttons spread them evenly across the bar.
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
    m_editBar = new EditBar(view, this);
    // fileOperationView is the edit bar's own toolbar, laid out in the same strip as `toolbar`.
    fileOperationView = m_editBar->view();

    m_panels = new ToolbarPanels(view, this);
    m_panels->onDownload = [this](int tag) { downloadPanelButton(tag); };
    m_panels->onSort = [this](int tag) { SortTheFilesAndFolder(tag); };
    downloadView = m_panels->downloadView();
    sortContanierView = m_panels->sortView();
    // Each resize of the root view lays out the table, both bars and the panels again.
    view->onResize = [this] { layoutPanels(); };
    setView(view);
}

void MTViewController::layoutPanels() {
    QWidget* v = view();
    const int w = v->width(), h = v->height();
    const int barHeight = ui::Toolbar::kHeight;
    const int oldWidth = tableViewFilesndFolder->width();
    // The table takes the full width and all the height above the bottom bar.
    tableViewFilesndFolder->setGeometry(0, 0, w, h - barHeight);
    // Rows are laid out for the table's width: build them again when it changes.
    if (tableViewFilesndFolder->width() != oldWidth)
        refreshTableview();
    toolbar->setGeometry(0, h - barHeight, w, barHeight);
    // Both bars share one strip; raising the edit bar keeps it on top whenever it is shown.
    fileOperationView->setGeometry(0, h - barHeight, w, barHeight);
    // The panels get the space above the bar and are told whether the screen is landscape.
    m_panels->layout(w, h - barHeight, !isPortrait);
    fileOperationView->raise();
}

void MTViewController::hidePanels() {
    if (m_panels)
        m_panels->hide();
}

void MTViewController::viewDidLoad() {
    isEditing = false;
    selecetedAll = false;
    isPortrait = !fnd::Device::isLandscape();
    arrDictFolder.clear();
    arrDictFiles.clear();
    arrTemp.clear();

    auto& center = fnd::NotificationCenter::defaultCenter();
    // Each observer is kept in m_observers and turns its notification into a call on this list.
    m_observers.push_back(
        center.addObserver(Notice::CHANGEVIEW, [this](const fnd::Notification&) { changeView(); }));
    m_observers.push_back(
        center.addObserver(Notice::ADDFOLDER, [this](const fnd::Notification& n) { addFolderPosted(n); }));
    m_observers.push_back(center.addObserver(
        Notice::ADDZIPFILE, [this](const fnd::Notification& n) { addZipFile(n.object.toString()); }));
    m_observers.push_back(
        center.addObserver(Notice::PASTEDATA, [this](const fnd::Notification& n) { pasteDataPosted(n); }));
    // Documents arrived in Backup: the lists that show it (or its row) list again.
    m_observers.push_back(center.addObserver(Notice::BackupChanged, [this](const fnd::Notification&) {
        // A hidden list, or one showing another folder, does not relist here; viewWillAppear lists
        // again whenever it next appears.
        if (isOnScreen() && (isRoot() || FileOps::isInside(Paths::backup(), currentPath)))
            getAlltheFilesAndFolderFromDirectory();
    }));

    fileOperationView->hide();
    appDelegate = MTAppDelegate::shared();
    objpaste = std::make_unique<PasteViewController>();
    objAddNewFolder = std::make_unique<AddNewFolderViewController>();
    toolbar->setTintColor(ThemePalette::tint());
    fileOperationView->raise();
    // A path set before loading is kept; only an empty one falls back to Documents.
    if (currentPath.isEmpty())
        currentPath = Paths::documents();

    // Segment 0 shows the search image and segment 1 the Edit title; being momentary, neither
    // stays selected, so every tap reaches segmentAction.
    segementbar = new ui::SegmentedControl({QString(), key("navigation_btnEdit")});
    segementbar->setImageForSegmentAtIndex(ui::Image::named(QStringLiteral("searchbutton.png")), 0);
    segementbar->setToolTip(QStringLiteral("Search / Edit"));
    segementbar->setFixedSize(100, 34);
    segementbar->setMomentary(true);
    segementbar->setTintColor(ThemePalette::tint());
    segementbar->onValueChanged = [this](ui::SegmentedControl* s) {
        segmentAction(s->selectedSegmentIndex());
    };
    navigationItem().setRightBarButtonItem(new ui::BarButtonItem(segementbar.data(), this));
    tableViewFilesndFolder->setAllowsMultipleSelectionDuringEditing(true);
    setUpEditBarAndSwipePanel();
    // Laid out once here so the bars and panels have their places before the first resize.
    layoutPanels();
}

void MTViewController::viewWillAppear(bool) {
    isEditing = false;
    if (appDelegate) {
        appDelegate->isMTViewController = true;
        appDelegate->normalMode = false;
        // The app is told the list is showing, and the private folder counts as locked whenever a
        // password is set.
        appDelegate->isFolderLocked = appDelegate->checkHasPassword();
    }
    toolbar->show();
    popView(); // a password box left under a viewer goes, with what was typed
    fileOperationView->hide();

    // The root gets the app title and a Settings button made only on its first appearance; the
    // private folder gets a Home button that pops to the root; any other folder is titled with its
    // name and keeps the normal back button.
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
        // The first character of the folder's name is left out of the title, so a name such as
        // "xNotes" shows as "Notes".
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
    // Every appearance starts out of edit mode, with the Edit title restored, no selection and no
    // pending paste.
    setEditingAnimated(false, false);
    tableViewFilesndFolder->setEditing(false, true);
    segementbar->setTitleForSegmentAtIndex(key("navigation_btnEdit"), 1);
    arrTemp.clear();
    PasteFlow::clear();

    // The pull-to-refresh header is created once, over the table, and kept across appearances.
    if (!_refreshHeaderView) {
        _refreshHeaderView = new ui::PullToRefreshHeader(tableViewFilesndFolder);
        _refreshHeaderView->setDelegate(this);
        _refreshHeaderView->refreshLastUpdatedDate();
    }
    // The folder is listed again on every appearance, so changes made on other screens show up.
    getAlltheFilesAndFolderFromDirectory();
    if (PrivateHandOver::isWaiting())
        PrivateHandOver::openWaitingIn(*this);
}

void MTViewController::viewWillDisappear(bool) {
    if (appDelegate)
        appDelegate->isMTViewController = false;
}

void MTViewController::ToolbarButton(int tag) {
    auto* nav = navigationController();
    switch (tag) {
    case Downloads:
        // Transfer and Sort open or close a panel in place instead of showing a screen.
        m_panels->toggleDownloads();
        break;
    case NewFolder:
        NamePromptFlow::startNewFolder(nav, *objAddNewFolder, currentPath);
        break;
    case PdfFromPhotos:
        // The current folder is remembered first, so what the next screen creates is saved here.
        NamePromptFlow::rememberSaveFolder(currentPath);
        // The PDF-from-photos screen is made once and reused; the notes list and the recorder are
        // made anew on each tap.
        if (!obj_CreatePdfController)
            obj_CreatePdfController = std::make_unique<CreatePdfViewController>();
        if (nav)
            nav->pushViewController(obj_CreatePdfController.get(), true);
        break;
    case TextNotes:
        NamePromptFlow::rememberSaveFolder(currentPath);
        if (nav)
            nav->pushViewController(std::make_unique<TextFileListViewController>(), true);
        break;
    case Recorder: {
        auto recorder = std::make_unique<AudioRecordViewController>();
        NamePromptFlow::rememberSaveFolder(currentPath);
        // The recorder is presented modally inside its own navigation controller rather than
        // pushed.
        presentViewController(std::make_unique<ui::NavigationController>(std::move(recorder)), true);
        break;
    }
    case Sort:
        m_panels->toggleSort();
        break;
    default:
        break;
    }
}

void MTViewController::segmentAction(int segment) {
    // Segment 0 opens search; segment 1 goes through Editing() and closes any open panel; other
    // indexes do nothing.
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
    // With a password already set, the change screen opens with ChangePasswordMode 1; without one,
    // the access screen opens.
    if (appDelegate && appDelegate->checkHasPassword()) {
        auto change = std::make_unique<ChangePrivatePasswordViewController>();
        change->ChangePasswordMode = 1;
        nav->pushViewController(std::move(change), true);
    } else {
        nav->pushViewController(std::make_unique<PrivateAccessViewController>(), true);
    }
}

void MTViewController::showIndicator(const QString& title) {
    // Without an app delegate, no indicator is shown.
    if (appDelegate)
        m_busy = appDelegate->holdActivityIndicator(view(), title);
}

void MTViewController::hideIndicator() {
    m_busy.release();
}

bool MTViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) {
    // While the ORIENTATION setting is on, the list refuses to turn.
    if (fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION))
        return false;
    // Turning to landscape rebuilds the rows at once when the view exists.
    if (fnd::Device::isLandscape(orientation) && isViewLoaded())
        refreshTableview();
    return true;
}

void MTViewController::willRotateToInterfaceOrientationDuration(fnd::Orientation orientation,
                                                                double duration) {
    // A turn that happens under the rotation lock (back to portrait, or by the passcode lock
    // above the list) is followed all the same, so the panels match the window.
    isPortrait = !fnd::Device::isLandscape(orientation);
    if (isViewLoaded())
        layoutPanels();
    // The rows are rebuilt again once the turn's duration has passed.
    fnd::RunLoop::after(
        this, duration, [this] { refreshTableview(); }, QStringLiteral("rotation"));
}

void MTViewController::refreshTableview() {
    tableViewFilesndFolder->reloadData();
    selectRowforLandscape();
}

void MTViewController::selectRowforLandscape() {
    // Rows are matched by file name against arrTemp, so the selection survives a reload that
    // rebuilt the rows.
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
    // The list is reread at once; the header closes 0.75 s later through doneLoadingTableViewData.
    _reloading = true;
    getAlltheFilesAndFolderFromDirectory();
    fnd::RunLoop::after(
        this, 0.75, [this] { doneLoadingTableViewData(); }, QStringLiteral("refresh"));
}

QDateTime MTViewController::pullToRefreshHeaderDataSourceLastUpdated(ui::PullToRefreshHeader*) {
    // The header always reports the current time as the last update.
    return fnd::Clock::now();
}

void MTViewController::doneLoadingTableViewData() {
    // A refresh drops the selection and hides the edit bar; a list in edit mode goes through
    // Editing() and gets its toolbar back.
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
    // Any scroll closes whichever panel is open.
    hidePanels();
}

void MTViewController::scrollViewWillBeginDragging(ui::TableView*) {
    // Starting a drag closes a swipe panel at once.
    hideSwipeViewAtOnce();
}

void MTViewController::scrollViewDidEndDraggingWillDecelerate(ui::TableView* table, bool) {
    if (_refreshHeaderView)
        _refreshHeaderView->refreshScrollViewDidEndDragging(table);
}

// --- Accessors ---

ui::TableView* MTViewController::table() const {
    return tableViewFilesndFolder;
}

MTAppDelegate* MTViewController::app() const {
    return appDelegate;
}

PdfPasswordBox* MTViewController::passwordBox() const {
    return encryptView;
}

ui::TextField* MTViewController::passwordField() const {
    return passwordTxtField;
}

ui::Toolbar* MTViewController::listToolbar() const {
    return toolbar;
}

ui::SegmentedControl* MTViewController::sortControl() const {
    return segementbar;
}

ui::Button* MTViewController::swipeMailButton() const {
    return btnmail;
}

ui::Popover* MTViewController::shownPopover() const {
    return popover;
}

ui::ActionSheet* MTViewController::dropboxMenu() const {
    return actionSheetDropbox;
}

ui::ActionSheet* MTViewController::uploadMenu() const {
    return actionSheetclound;
}

ui::AlertView* MTViewController::removeAlert() const {
    return alertRemove;
}

ui::AlertView* MTViewController::zipAlertView() const {
    return zipAlert;
}

ui::AlertView* MTViewController::rarAlert() const {
    return alertRarFile;
}

fnd::MetadataQuery* MTViewController::iCloudQuery() const {
    return query;
}

AddNewFolderViewController* MTViewController::namePrompt() const {
    // Null until viewDidLoad has run; the controller keeps ownership, so callers must not delete
    // the pointer or keep it beyond the controller's life.
    return objAddNewFolder.get();
}

PasteViewController* MTViewController::pastePicker() const {
    return objpaste.get();
}

ui::PullToRefreshHeader* MTViewController::refreshHeader() const {
    return _refreshHeaderView;
}
