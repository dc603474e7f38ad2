#pragma once
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QStringList>

namespace ui {
class TableView;
}

// The choices of one slide-show setting: 0 the time per slide, 1 the transition. The
// stored one is checked; a choice is stored and the list goes back to the settings.
class AdjustSlideSHowValueController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
    Q_OBJECT
  public:
    explicit AdjustSlideSHowValueController(QObject* parent = nullptr);

    int AdjustTypes = 0;
    QStringList arrValue;
    QStringList arrTemp;
    QPointer<ui::TableView> tblView;

    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return int(arrValue.size()); }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;

  private:
    QString key() const;
};
