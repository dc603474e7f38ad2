#pragma once
#include "foundation/BackgroundTask.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"
#include "viewers/TextFileEntry.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <memory>

class MTAppDelegate;
class PdfPasswordBox;
class TextFileViewController;
namespace ui {
class TextField;
} // namespace ui

// Every ".txt" note anywhere under Documents, in the order the walk finds them, each opening
// the editor. Notes in the private folder are listed by name like the others (by design) but
// ask for its password before they open while one is set. The compose button starts a new
// note in the folder the list was opened from. Documents is walked on a worker each time the
// list comes into view; the rows follow when the walk is done, and leaving calls it off.
class TextFileListViewController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
    Q_OBJECT
  public:
    static constexpr int kRowHeight = 62;

    explicit TextFileListViewController(QObject* parent = nullptr);
    ~TextFileListViewController() override;

    QList<TextFileEntry> arrTextFileList;
    QPointer<ui::TableView> tableFileList;
    QString documentsDirectory;
    std::unique_ptr<TextFileViewController> objTextViewController;
    QString filePath;
    QPointer<PdfPasswordBox> encryptView;
    QPointer<ui::TextField> passwordTxtField;
    MTAppDelegate* appDelegate = nullptr;

    void btnAddClicked();
    void showAlertPassoword();
    void checkPassoword();
    void popView();
    bool textFieldShouldReturn(ui::TextField* field);

    // Lists the notes again (done each time the list comes into view).
    void reloadNotes();
    bool isListing() const { return m_listing.isValid() && !m_listing.isCancelled() && !m_listed; }
    // Blocks until the walk under way has ended and its rows are shown (tests, benchmarks).
    void finishListing();
    // The name a row shows: the private folder without its leading dot.
    static QString displayName(const QString& relativePath);
    // Whether a path relative to Documents lies in the private folder (or its pre-upgrade name).
    static bool isPrivateNote(const QString& relativePath);

    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override {
        return kRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;

    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;
    void willRotateToInterfaceOrientationDuration(fnd::Orientation orientation, double duration) override;

  protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct FoundNote {
        QString relativePath;
        qint64 size = 0;
        QDateTime modified;
    };
    static QList<FoundNote> findNotes(const QString& root, const std::atomic_bool& cancelled);
    void showNotes(const QList<FoundNote>& found);
    void openNote(const QString& path);

    fnd::BackgroundTask m_listing;
    bool m_listed = true;
};
