#pragma once
#include "library/PathListScreen.h"

// The recent-files list of the state object, newest first: opens an entry where it lies now
// (entries are re-rooted onto the current Documents folder) and clears the whole list.
class RecentFileViewController : public PathListScreen {
    Q_OBJECT
  public:
    explicit RecentFileViewController(QObject* parent = nullptr);
    ~RecentFileViewController() override;

    QPointer<ui::TableView> tblRecentFile;

    void clearAllData();
    void openTheCustomImageView(const QString& path);

    // --- Table ---
    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView* table, int section) override;
    QWidget* tableViewViewForHeaderInSection(ui::TableView* table, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;

    // --- Rotation ---
    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;
    void willRotateToInterfaceOrientationDuration(fnd::Orientation orientation, double duration) override;

  protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

  private:
    // The list's entries, re-rooted, in list order (empty for an entry that names no file).
    QStringList rerootedEntries() const;
    int entryCount() const;
};
