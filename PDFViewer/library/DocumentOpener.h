#pragma once
#include "foundation/NotificationCenter.h"
#include "pdf/PdfViewScreen.h"
#include "preview/QLPreviewController.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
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
    // How a list opens a tapped file; the lists differ only in these.
    struct Rules {
        // The file goes to the head of the recent list first.
        bool recordsRecent = true;
        // Images open in the image viewer over the list's images; otherwise in the previewer.
        bool imagesInViewer = true;
        // "PDF" counts as "pdf"; otherwise extensions are compared exactly.
        bool lowerCasesExtension = true;
        // While the private folder is locked its files are refused, and the viewers never page
        // into them.
        bool guardsPrivateFolder = false;
        // A file that is gone gets a short notice instead of a viewer.
        bool checksExistence = false;
    };
    enum class Opened { Refused, Missing, ImageViewer, PdfViewer, PasswordBox, Previewer };
    // What a viewer pages through, and where the tapped item lands among them.
    struct Pages {
        QStringList paths;
        int index = 0;
    };

    explicit DocumentOpener(ui::ViewController& host);
    ~DocumentOpener() override;

    // Opens items[index] by the rules; the previewer and the image viewer page through `items`.
    Opened openFile(const QStringList& items, int index, const Rules& rules);
    // `items` without empty ones and, while `hidePrivate`, the private folder's files; the
    // index follows the item at `tapped`.
    static Pages pagesFor(const QStringList& items, int tapped, bool hidePrivate);
    // Whether `path` lies in the private folder while a password guards it.
    static bool isLockedPrivatePath(const QString& path);
    // Pushes the image viewer over the images of `items` (by lower-cased extension), at the
    // item at `tapped`.
    void openImageViewer(const QStringList& items, int tapped, bool hidePrivate);
    // What the previewer opened by openFile pages through.
    const Pages& previewPages() const { return m_pages; }

    // Called before the previewer is pushed and before the PDF viewer is presented.
    std::function<void(preview::QLPreviewController*)> willPushPreviewer;
    std::function<void()> willPresentViewer;

    // The host's items for the previewer.
    std::function<int(preview::QLPreviewController*)> numberOfItems;
    std::function<QUrl(preview::QLPreviewController*, int)> itemAtIndex;

    enum class CannotOpen { Damaged, NotRegularFile };

    // Asks the lock test: an openable file goes straight to the viewer, one that waits for its
    // password to the box, and a damaged one is told as such.
    Opened openPdf(const QString& path);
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
    PdfPasswordBox* passwordBox() const;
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
    Pages m_pages;
    std::unique_ptr<pdf::PdfViewDocument> m_document;
    QPointer<PdfPasswordBox> m_box;
    QString m_boxPath;
    fnd::ObserverToken m_changeViewObserver;
};
