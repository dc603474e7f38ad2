#pragma once
#include "library/DocumentOpener.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QStringList>

class MTAppDelegate;
class PdfPasswordBox;
namespace pdf {
class PdfViewDocument;
}
namespace ui {
class TapGestureRecognizer;
class TextField;
} // namespace ui

// What the search and recent-files screens share: a table of full paths in the path-list row
// format, opening a tapped path through the document opener, and the tap on the previewer
// that hides and shows the navigation bar.
class PathListScreen : public ui::ViewController,
                       public ui::TableViewDataSource,
                       public ui::TableViewDelegate {
    Q_OBJECT
  public:
    ~PathListScreen() override;

    // Full path of the file being opened.
    QString strpath;
    QPointer<ui::TapGestureRecognizer> singleTap;
    // The navigation bar was last hidden by singleTap.
    bool isNavController = false;
    QPointer<PdfPasswordBox> encryptView;
    QPointer<ui::TextField> passwordTxtField;
    MTAppDelegate* appDelegate = nullptr;

    pdf::PdfViewDocument* document() const;
    // Takes the password box away, with what was typed.
    void popView();
    void ShowHideNavigationBar();
    DocumentOpener& documentOpener();

    double tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override;

  protected:
    explicit PathListScreen(QObject* parent = nullptr);

    // A view holding the table, which fills what is left below widgets inserted above it.
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    ui::TableView* table() const { return m_table; }

    // A row for `path`; `shown` replaces the name for a path that names no file.
    ui::TableViewCell* pathCell(ui::TableView& table, const QString& path, const QString& shown = {});
    // Opens items[row] by the rules, keeping the password box in the fields when it comes up.
    void openPath(const QStringList& items, int row, const DocumentOpener::Rules& rules);
    // Called before the previewer is pushed, after the bar toggle is attached to it.
    virtual void prepareForPreviewer() {}

  private:
    QPointer<ui::TableView> m_table;
    QPointer<DocumentOpener> m_documentOpener;
};
