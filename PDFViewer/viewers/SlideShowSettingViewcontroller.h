/*
 * Declares the slide show settings screen, which serves as its own table data source and delegate
 * and whose rows edit the stored slide show values.
 */
#pragma once
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

#include <QPointer>

namespace ui {
class Switch;
class TableView;
} // namespace ui

// The slide show's settings: time per slide and transition (each opens its choice list),
// Repeat and Shuffle switches that store at once.
class SlideShowSettingViewcontroller : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
    Q_OBJECT
  public:
    explicit SlideShowSettingViewcontroller(QObject* parent = nullptr);

    // Set by loadView; the guarded pointer reads null once the table is gone.
    QPointer<ui::TableView> tableViewSetting;

    // Each stores its switch's new state under its own key.
    void AdjustSlideShowrepeat(ui::Switch* sender);
    void AdjustSlideShowshuffle(ui::Switch* sender);
    // Called by the Done button.
    void dimissSlideSettingViewControoler();

    // Fixed at four, matching the rows tableViewCellForRowAtIndexPath builds.
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return 4; }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                      const ui::IndexPath& indexPath) override;
    // Every section gets the same header.
    QString tableViewTitleForHeaderInSection(ui::TableView*, int) override {
        return QStringLiteral("Slideshow");
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
