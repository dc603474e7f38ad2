/*
 * Turns a tap on a list item into the screen its host should show. openFile applies the caller's
 * rules, then sends images to the image viewer, PDFs to openPdf and anything else to the
 * previewer, paging through the kept items. openPdf asks the app delegate's lock test, which leads
 * to the viewer, the password box or an alert. checkPassword repeats that test when it was made
 * for another file. The opener answers its previewer's item questions unless the host supplies
 * numberOfItems and itemAtIndex.
 */
#include "library/DocumentOpener.h"
#include "common/Names.h"
#include "common/ThemePalette.h"

#include "common/Utility.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/PushTransition.h"
#include "pdf/PdfViewDocument.h"
#include "shared/PdfPasswordBox.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"
#include "viewers/ImageViewController.h"
#include "widgets/ToastCenter.h"

#include <QFileInfo>

using fnd::FileOps;
using fnd::Localized;

namespace {
bool isImageExtension(const QString& ext) {
    return ext == QLatin1String("png") || ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") ||
           ext == QLatin1String("tiff");
}
} // namespace

// The opener is a child of the host, so it is deleted with the host screen, which m_host refers
// to.
DocumentOpener::DocumentOpener(ui::ViewController& host) : QObject(&host), m_host(host) {}

DocumentOpener::~DocumentOpener() {
    // The box is parented to the host's view rather than to this object, so its deletion is
    // scheduled here.
    if (m_box)
        m_box->deleteLater();
}

DocumentOpener::Opened DocumentOpener::openFile(const QStringList& items, int index, const Rules& rules) {
    // An out-of-range index is refused before any item is read.
    if (index < 0 || index >= items.size())
        return Opened::Refused;
    // An empty item names no file (a recent entry that points nowhere).
    const QString& path = items.at(index);
    MTAppDelegate* app = MTAppDelegate::shared();
    // The private folder is hidden only when the rules guard it and the app reports it locked. The
    // same flag filters the pages handed to the viewers below.
    const bool hidePrivate = rules.guardsPrivateFolder && app && app->isFolderLocked;
    if (hidePrivate && isLockedPrivatePath(path)) {
        (new ui::AlertView(Localized::string(QStringLiteral("search_private_alert_title")),
                           Localized::string(QStringLiteral("search_private_alert_message")), nullptr,
                           QStringLiteral("Ok"), {}))
            ->show();
        return Opened::Refused;
    }
    // The existence test runs before the empty-path test. So with checksExistence an empty item
    // posts a toast and returns Missing rather than Refused.
    if (rules.checksExistence && !QFileInfo(path).isFile()) {
        widgets::ToastCenter::shared().post(Localized::string(QStringLiteral("file_not_found")));
        return Opened::Missing;
    }
    if (path.isEmpty())
        return Opened::Refused;
    if (rules.recordsRecent && app)
        app->addRecentFileinArray(path);

    const QString ext =
        rules.lowerCasesExtension ? FileOps::pathExtension(path).toLower() : FileOps::pathExtension(path);
    if (rules.imagesInViewer && isImageExtension(ext)) {
        openImageViewer(items, index, hidePrivate);
        return Opened::ImageViewer;
    }
    // With the PDFVIEWER setting true, PDFs go to the previewer instead of the PDF viewer.
    if (ext == QLatin1String("pdf") && !fnd::SettingsStore::standard().boolForKey(Setting::PDFVIEWER)) {
        return openPdf(path);
    }
    // m_pages is stored because the previewer asks this object for its items later, through the
    // data-source methods.
    m_pages = pagesFor(items, index, hidePrivate);
    readOtherFile(m_pages.index);
    return Opened::Previewer;
}

DocumentOpener::Pages DocumentOpener::pagesFor(const QStringList& items, int tapped, bool hidePrivate) {
    Pages pages;
    // Empty items, and private items when hidePrivate is set, are dropped, and the tapped index is
    // remapped into the kept list. Example: items {a, "", b} with b tapped gives paths {a, b} and
    // index 1. A dropped tapped item leaves index unset here.
    for (int i = 0; i < items.size(); ++i) {
        const QString& item = items.at(i);
        if (item.isEmpty() || (hidePrivate && fnd::FileOps::isInside(fnd::Paths::privateFolder(), item)))
            continue;
        if (i == tapped)
            pages.index = int(pages.paths.size());
        pages.paths << item;
    }
    return pages;
}

bool DocumentOpener::isLockedPrivatePath(const QString& path) {
    MTAppDelegate* app = MTAppDelegate::shared();
    return app && app->isFolderLocked && fnd::FileOps::isInside(fnd::Paths::privateFolder(), path);
}

// The image viewer gets the list's images (by lower-cased extension) in list order.
void DocumentOpener::openImageViewer(const QStringList& items, int tapped, bool hidePrivate) {
    QStringList images;
    int tappedImage = -1;
    for (int i = 0; i < items.size(); ++i) {
        // Only regular files: a folder or a device named like an image is nothing to show.
        if (!isImageExtension(FileOps::pathExtension(items.at(i)).toLower()) ||
            !QFileInfo(items.at(i)).isFile())
            continue;
        if (i == tapped)
            tappedImage = int(images.size());
        images << items.at(i);
    }
    // pagesFor then drops private images and remaps the index again. A tappedImage of -1 matches
    // no item, so the index is not set by it.
    const Pages pages = pagesFor(images, tappedImage, hidePrivate);
    auto viewer = std::make_unique<ImageViewController>();
    viewer->arrImgCount = pages.paths;
    viewer->imgTag = pages.index;
    // With no navigation stack nothing is shown and the viewer is discarded.
    if (auto* nav = m_host.navigationController())
        nav->pushViewController(std::move(viewer), true);
}

DocumentOpener::Opened DocumentOpener::openPdf(const QString& path) {
    MTAppDelegate* app = MTAppDelegate::shared();
    if (!app)
        return Opened::Refused;
    // A true answer opens the viewer directly. Otherwise the document the test left in
    // myDocumentRef decides between the password box and the alert.
    if (app->isPdfLocked(path)) {
        readPdfFile(path);
        return Opened::PdfViewer;
    }
    if (app->myDocumentRef && app->myDocumentRef->needsPassword()) {
        showPasswordBox(path);
        return Opened::PasswordBox;
    }
    // Anything else is reported as damaged if it is a regular file, and as not a regular file
    // otherwise, such as a folder or a missing path.
    showCannotOpen(path, QFileInfo(path).isFile() ? CannotOpen::Damaged : CannotOpen::NotRegularFile);
    return Opened::Refused;
}

void DocumentOpener::showCannotOpen(const QString& path, CannotOpen why) {
    // The alert shows the quoted file name, a line break, then the reason, for example "a.pdf" in
    // quotes followed by the damaged message.
    const QString message = why == CannotOpen::Damaged
                                ? fnd::Localized::string(QStringLiteral("pdf_damaged_message"))
                                : fnd::Localized::string(QStringLiteral("file_notRegular_message"));
    (new ui::AlertView(fnd::Localized::string(QStringLiteral("pdf_damaged_title")),
                       QStringLiteral("\"%1\"\n%2").arg(QFileInfo(path).fileName(), message), nullptr,
                       QStringLiteral("OK"), {}))
        ->show();
}

pdf::PdfViewScreen* DocumentOpener::readPdfFile(const QString& path, const QString& password) {
    auto document = std::make_unique<pdf::PdfViewDocument>(path);
    // The viewer is presented after this whatever unlock returns.
    if (document->isLocked())
        document->unlock(password);
    // The opener keeps ownership of the document, and the screen receives only a pointer to it.
    m_document = std::move(document);

    auto screen = std::make_unique<pdf::PdfViewScreen>(m_document.get(), this);
    screen->setSinglePageMode(true);
    screen->setPageCurlEnabled(true);
    screen->setDocumentLead(1);
    screen->setModalPresentationStyle(ui::ViewController::PresentationStyle::FullScreen);
    pdf::PdfViewScreen* shown = screen.get();
    // willPresentViewer, when set, runs with the screen fully configured and just before it is
    // presented.
    if (willPresentViewer)
        willPresentViewer();
    PushTransition::present(m_host, std::move(screen));
    return shown;
}

preview::QLPreviewController* DocumentOpener::readOtherFile(int index) {
    auto previewer = std::make_unique<preview::QLPreviewController>();
    // This opener answers the previewer's item questions from m_pages, or through the host's
    // callbacks when they are set.
    previewer->setDataSource(this);
    previewer->setCurrentPreviewItemIndex(index);
    return present(std::move(previewer));
}

namespace {
// The items of a previewer showing one file.
class SingleFileSource : public QObject, public preview::QLPreviewControllerDataSource {
  public:
    SingleFileSource(const QString& path, QObject* parent) : QObject(parent), m_path(path) {}
    int numberOfPreviewItemsInPreviewController(preview::QLPreviewController*) override { return 1; }
    QUrl previewControllerPreviewItemAtIndex(preview::QLPreviewController*, int index) override {
        return index == 0 ? QUrl::fromLocalFile(m_path) : QUrl();
    }

  private:
    QString m_path;
};
} // namespace

preview::QLPreviewController* DocumentOpener::previewFile(const QString& path) {
    auto previewer = std::make_unique<preview::QLPreviewController>();
    // The source is a child of the previewer, so it is deleted along with it.
    previewer->setDataSource(new SingleFileSource(path, previewer.get()));
    previewer->setCurrentPreviewItemIndex(0);
    return present(std::move(previewer));
}

preview::QLPreviewController*
DocumentOpener::present(std::unique_ptr<preview::QLPreviewController> previewer) {
    preview::QLPreviewController* shown = previewer.get();
    // willPushPreviewer sees the previewer before it is shown, on both the modal path and the push
    // path.
    if (willPushPreviewer)
        willPushPreviewer(shown);
    auto* nav = m_host.navigationController();
    // Without a navigation stack the previewer is presented modally and the toolbar and tint setup
    // is skipped.
    if (!nav) {
        m_host.presentViewController(std::move(previewer), true);
        return shown;
    }
    nav->setToolbarHidden(false);
    nav->navigationBar()->setTintColor(ThemePalette::tint());
    nav->toolbar()->setTintColor(ThemePalette::tint());
    nav->pushViewController(std::move(previewer), true);
    return shown;
}

int DocumentOpener::numberOfPreviewItemsInPreviewController(preview::QLPreviewController* controller) {
    // The host's callbacks, when set, take precedence over the stored pages.
    return numberOfItems ? numberOfItems(controller) : int(m_pages.paths.size());
}

QUrl DocumentOpener::previewControllerPreviewItemAtIndex(preview::QLPreviewController* controller,
                                                         int index) {
    if (itemAtIndex)
        return itemAtIndex(controller, index);
    // An out-of-range index yields an empty URL rather than reading past the list.
    if (index < 0 || index >= m_pages.paths.size())
        return {};
    return QUrl::fromLocalFile(m_pages.paths.at(index));
}

PdfPasswordBox* DocumentOpener::passwordBox() const {
    return m_box;
}

PdfPasswordBox* DocumentOpener::showPasswordBox(const QString& path) {
    // An earlier box is scheduled for deletion and forgotten, so one box at most is tracked.
    // m_boxPath names the file that OK will try to unlock.
    if (m_box)
        m_box->deleteLater();
    m_box = nullptr;
    m_boxPath = path;
    auto* box = new PdfPasswordBox(m_host.view());
    box->onOk = [this] { checkPassword(); };
    box->onCancel = [this] { closePasswordBox(); };
    // The return key submits like OK, then dismisses the keyboard.
    box->passwordTxtField->shouldReturn = [this](ui::TextField* field) {
        checkPassword();
        field->resignFirstResponder();
        return true;
    };
    m_box = box;
    // A change of the library (a paste, a move) takes the box away.
    m_changeViewObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        Notice::CHANGEVIEW, [this](const fnd::Notification&) { closePasswordBox(); });
    return box;
}

void DocumentOpener::checkPassword() {
    if (!m_box)
        return;
    const QString typed = m_box->passwordTxtField->text();
    // An empty field gets an alert and leaves the box open, with no unlock attempted.
    if (typed.isEmpty()) {
        auto* alert = new ui::AlertView(QString(), QStringLiteral("Please Enter Password"), nullptr,
                                        QStringLiteral("OK"), {});
        alert->show();
        return;
    }
    // The lock test's document answers; if another screen tested a different file since, the
    // test runs again for this one, so a password is never tried against the wrong file.
    MTAppDelegate* app = MTAppDelegate::shared();
    // Example: the box is for a.pdf, but a search screen has since tested b.pdf. The paths differ,
    // so the test is run on a.pdf before unlocking.
    if (app && (!app->myDocumentRef || app->myDocumentRef->path() != m_boxPath))
        app->isPdfLocked(m_boxPath);
    pdf::PdfViewDocument* probe = app ? app->myDocumentRef.get() : nullptr;
    // With no app, no document or a wrong password, the box stays open for another try.
    if (!probe || !probe->unlock(typed)) {
        // The wrong try goes, so the next one starts from an empty field.
        m_box->passwordTxtField->clear();
        widgets::ToastCenter::shared().post(QStringLiteral("Please check the password."));
        return;
    }
    // The typed text does not stay in the field under the viewer.
    m_box->passwordTxtField->clear();
    m_box->passwordTxtField->resignFirstResponder();
    // The accepted password goes to readPdfFile, which unlocks the viewer's own new document with
    // it.
    readPdfFile(m_boxPath, typed);
}

void DocumentOpener::closePasswordBox() {
    // The observer is dropped even when no box is shown, so a later library change calls nothing
    // here.
    m_changeViewObserver.reset();
    if (!m_box)
        return;
    m_box->passwordTxtField->clear();
    m_box->hide();
    m_box->deleteLater();
    m_box = nullptr;
}
