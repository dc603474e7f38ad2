#include "library/DocumentOpener.h"
#include "common/Names.h"
#include "common/ThemePalette.h"

#include "common/Utility.h"
#include "foundation/Localized.h"
#include "library/PdfPasswordBox.h"
#include "library/PushTransition.h"
#include "pdf/PdfViewDocument.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"
#include "widgets/ToastCenter.h"

#include <QFileInfo>

DocumentOpener::DocumentOpener(ui::ViewController& host) : QObject(&host), m_host(host) {}

DocumentOpener::~DocumentOpener() {
    if (m_box)
        m_box->deleteLater();
}

void DocumentOpener::openPdf(const QString& path) {
    MTAppDelegate* app = MTAppDelegate::shared();
    if (!app)
        return;
    if (app->isPdfLocked(path))
        readPdfFile(path);
    else if (app->myDocumentRef && app->myDocumentRef->needsPassword())
        showPasswordBox(path);
    else
        showCannotOpen(path, QFileInfo(path).isFile() ? CannotOpen::Damaged : CannotOpen::NotRegularFile);
}

void DocumentOpener::showCannotOpen(const QString& path, CannotOpen why) {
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
    if (document->isLocked())
        document->unlock(password);
    m_document = std::move(document);

    auto screen = std::make_unique<pdf::PdfViewScreen>(m_document.get(), this);
    screen->setSinglePageMode(true);
    screen->setPageCurlEnabled(true);
    screen->setDocumentLead(1);
    screen->setModalPresentationStyle(ui::ViewController::PresentationStyle::FullScreen);
    pdf::PdfViewScreen* shown = screen.get();
    PushTransition::present(m_host, std::move(screen));
    return shown;
}

preview::QLPreviewController* DocumentOpener::readOtherFile(int index) {
    auto previewer = std::make_unique<preview::QLPreviewController>();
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
    previewer->setDataSource(new SingleFileSource(path, previewer.get()));
    previewer->setCurrentPreviewItemIndex(0);
    return present(std::move(previewer));
}

preview::QLPreviewController*
DocumentOpener::present(std::unique_ptr<preview::QLPreviewController> previewer) {
    preview::QLPreviewController* shown = previewer.get();
    auto* nav = m_host.navigationController();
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
    return numberOfItems ? numberOfItems(controller) : 0;
}

QUrl DocumentOpener::previewControllerPreviewItemAtIndex(preview::QLPreviewController* controller,
                                                         int index) {
    return itemAtIndex ? itemAtIndex(controller, index) : QUrl();
}

PdfPasswordBox* DocumentOpener::showPasswordBox(const QString& path) {
    if (m_box)
        m_box->deleteLater();
    m_boxPath = path;
    auto* box = new PdfPasswordBox(m_host.view());
    box->onOk = [this] { checkPassword(); };
    box->onCancel = [this] { closePasswordBox(); };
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
    if (typed.isEmpty()) {
        auto* alert = new ui::AlertView(QString(), QStringLiteral("Please Enter Password"), nullptr,
                                        QStringLiteral("OK"), {});
        alert->show();
        return;
    }
    // The lock test's document answers; if another screen tested a different file since, the
    // test runs again for this one, so a password is never tried against the wrong file.
    MTAppDelegate* app = MTAppDelegate::shared();
    if (app && (!app->myDocumentRef || app->myDocumentRef->path() != m_boxPath))
        app->isPdfLocked(m_boxPath);
    pdf::PdfViewDocument* probe = app ? app->myDocumentRef.get() : nullptr;
    if (!probe || !probe->unlock(typed)) {
        // The wrong try goes, so the next one starts from an empty field.
        m_box->passwordTxtField->clear();
        widgets::ToastCenter::shared().post(QStringLiteral("Please check the password."));
        return;
    }
    // The typed text does not stay in the field under the viewer.
    m_box->passwordTxtField->clear();
    m_box->passwordTxtField->resignFirstResponder();
    readPdfFile(m_boxPath, typed);
}

void DocumentOpener::closePasswordBox() {
    m_changeViewObserver.reset();
    if (!m_box)
        return;
    m_box->passwordTxtField->clear();
    m_box->hide();
    m_box->deleteLater();
    m_box = nullptr;
}
