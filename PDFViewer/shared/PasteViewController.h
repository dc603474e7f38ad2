#pragma once
#include "common/Names.h"
#include "common/WeakDelegate.h"
#include "foundation/NotificationCenter.h"
#include "shared/FileEntry.h"
#include "shared/pasteViewDelegate.h"
#include "shell/DisplayHold.h"
#include "ui/AlertView.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <memory>

class AddNewFolderViewController;
class MTAppDelegate;
namespace ui {
class Toolbar;
} // namespace ui

// The destination picker: shown modally as the root of its own navigation stack, it lists
// one folder of the library (folders, then files, as they lie on disk), goes down into
// sub-folders, makes new folders, and on "paste here" hands the folder shown to whoever
// waits for it. It copies, moves and downloads nothing itself.
class PasteViewController : public ui::ViewController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public ui::AlertViewDelegate {
    Q_OBJECT
  public:
    using enum ::PasteSource::Value;

    explicit PasteViewController(QObject* parent = nullptr);
    ~PasteViewController() override;

    // The folder shown and offered; Documents when not set before the view loads.
    QString pastePath;
    WeakDelegate<pasteViewDelegate> delegate;
    std::unique_ptr<AddNewFolderViewController> objNewFolder;
    QList<FileEntry> arrDictFolder;
    QList<FileEntry> arrDictFiles;
    QPointer<ui::AlertView> alertPaste;
    QPointer<ui::TableView> tblFilesAndFolder;
    QPointer<ui::Toolbar> toolBar;
    MTAppDelegate* appDelegate = nullptr;

    // --- Actions ---
    void btnAddNewFolderClicked();
    void showAlert();
    void alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index) override;
    // "ADDPASTEFOLDER": acts only on a name this picker's own prompt sent.
    void AddFolderToDocument(const fnd::Notification& notification);
    void SaveTheCurrenPath();
    // Posts "CHANGEVIEW" and closes the whole picker stack.
    void dismissViewController();
    void showIndicatorinView(const QString& title);
    void getAlltheFilesAndFolderFromDirectory();

    // The password alert of the private folder, while it is shown.
    ui::AlertView* privateFolderAlert() const { return m_privateAlert; }

    // --- Table ---
    int numberOfSectionsInTableView(ui::TableView*) override { return 2; }
    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override;
    double tableViewHeightForHeaderInSection(ui::TableView* table, int section) override;
    QWidget* tableViewViewForHeaderInSection(ui::TableView* table, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;

    // --- Rotation ---
    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;
    void willRotateToInterfaceOrientationDuration(fnd::Orientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(fnd::Orientation from) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

  private:
    static constexpr double kCloseDelay = 0.01;
    void askForPrivatePassword(const QString& path);
    void enterFolder(const QString& path);
    void pasteConfirmed();

    fnd::ObserverToken m_folderObserver;
    void checkPrivatePassword(const QString& entry);
    QPointer<ui::AlertView> m_privateAlert;
    QString m_privatePath;
    bool m_pasting = false;
    bool m_closing = false;
    // The busy panel while this screen works.
    DisplayHold m_busy;
};
