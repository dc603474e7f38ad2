#pragma once
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>

class MTAppDelegate;

// The download queue: every entry with its state ("Running", "Waiting", "Complete",
// "Failed" with its reason, "Already in the library"), the shared progress bar on the
// running row and cancel buttons on the rows not done yet. "Clear" drops what is done, or
// what waits behind the running entry.
class FileDownloadingViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
    Q_OBJECT
  public:
    static constexpr int kRowHeight = 72;

    explicit FileDownloadingViewController(QObject* parent = nullptr);
    ~FileDownloadingViewController() override;

    void Cancel();
    void clearList();
    void cancelDownload(int row);

    MTAppDelegate* appDelegate = nullptr;
    QPointer<ui::TableView> tblView;

    int tableViewNumberOfRowsInSection(ui::TableView*, int) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override {
        return kRowHeight;
    }
    bool tableViewCanEditRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return false; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
