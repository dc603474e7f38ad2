#pragma once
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

// The recent-files list of the state object, newest first: opens an entry where it lies now
// (entries are re-rooted onto the current Documents folder) and clears the whole list.
class RecentFileViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
    Q_OBJECT
  public:
    explicit RecentFileViewController(QObject* parent = nullptr);
    ~RecentFileViewController() override;

    QPointer<ui::TableView> tblRecentFile;
    // Re-rooted path of the entry being opened.
    QString strpath;
    QPointer<ui::TapGestureRecognizer> singleTap;
    bool isNavController = false;
    QPointer<PdfPasswordBox> encryptView;
    QPointer<ui::TextField> passwordTxtField;
    MTAppDelegate* appDelegate = nullptr;

    // The list's entries, re-rooted, in list order (empty for an entry that names no file).
    QStringList rerootedEntries() const;

    void clearAllData();
    void openTheCustomImageView(const QString& path);
    pdf::PdfViewDocument* document() const;
    void popView();
    void ShowHideNavigationBar();
    DocumentOpener& documentOpener();

    // --- Table ---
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

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int entryCount() const;
    QPointer<DocumentOpener> m_documentOpener;
};
