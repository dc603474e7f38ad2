#pragma once
#include "foundation/NotificationCenter.h"
#include "pdf/PdfViewScreen.h"
#include "preview/QLPreviewController.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class PdfPasswordBox;
namespace pdf {
class PdfViewDocument;
}
namespace ui {
class ViewController;
class TextField;
} // namespace ui

// Opens documents for a list screen (the main list, search and recent files each keep one):
// the PDF viewer, after the password box when the file is locked, and the previewer paging
// through the screen's own items. The lock test and the viewer use the same PDF engine, and an
// accepted password goes to the viewer's document directly, never back through the field.
class DocumentOpener : public QObject,
                       public preview::QLPreviewControllerDataSource,
                       public pdf::PdfViewScreenDelegate {
    Q_OBJECT
  public:
    explicit DocumentOpener(ui::ViewController& host);
    ~DocumentOpener() override;

    // The host's items for the previewer.
    std::function<int(preview::QLPreviewController*)> numberOfItems;
    std::function<QUrl(preview::QLPreviewController*, int)> itemAtIndex;

    enum class CannotOpen { Damaged, NotRegularFile };

    // Asks the lock test: an openable file goes straight to the viewer, one that waits for its
    // password to the box, and a damaged one is told as such.
    void openPdf(const QString& path);
    // The alert for a file that cannot be opened at all.
    static void showCannotOpen(const QString& path, CannotOpen why);
    // Presents the viewer on `path`; a locked document is unlocked with `password` first.
    pdf::PdfViewScreen* readPdfFile(const QString& path, const QString& password = {});
    // The document of the last PDF opened in the viewer.
    pdf::PdfViewDocument* document() const { return m_document.get(); }
    // Pushes the previewer on the host's stack at `index`.
    preview::QLPreviewController* readOtherFile(int index);
    // Pushes the previewer on one file that need not be among the host's items.
    preview::QLPreviewController* previewFile(const QString& path);

    PdfPasswordBox* showPasswordBox(const QString& path);
    PdfPasswordBox* passwordBox() const { return m_box; }
    QString passwordBoxPath() const { return m_boxPath; }
    // OK and the return key: an empty field gets an alert, a wrong password a toast.
    void checkPassword();
    // Cancel: the box goes and nothing opens.
    void closePasswordBox();

    int numberOfPreviewItemsInPreviewController(preview::QLPreviewController* controller) override;
    QUrl previewControllerPreviewItemAtIndex(preview::QLPreviewController* controller, int index) override;

  private:
    preview::QLPreviewController* present(std::unique_ptr<preview::QLPreviewController> previewer);
    ui::ViewController& m_host;
    std::unique_ptr<pdf::PdfViewDocument> m_document;
    QPointer<PdfPasswordBox> m_box;
    QString m_boxPath;
    fnd::ObserverToken m_changeViewObserver;
};
