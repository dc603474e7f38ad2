/*
 * Puts PdfViewerWidget on a full-screen view controller. loadView creates the viewer and routes
 * its done signal to close. viewWillAppear records the key window's status bar state and hides the
 * bar; viewWillDisappear restores that state. close dismisses the screen and then tells the
 * delegate.
 */
#include "pdf/PdfViewScreen.h"

#include "pdf/PdfViewDocument.h"
#include "pdf/PdfViewerWidget.h"

#include "ui/Window.h"

namespace pdf {

PdfViewScreen::PdfViewScreen(PdfViewDocument* document, PdfViewScreenDelegate* delegate, QObject* parent)
    : ui::ViewController(parent), m_document(document), m_delegate(delegate) {
    setModalPresentationStyle(PresentationStyle::FullScreen);
    // Without a document, the screen has no title.
    if (document)
        setTitle(document->displayName());
}

PdfViewScreen::~PdfViewScreen() = default;

PdfViewDocument* PdfViewScreen::document() const {
    return m_document;
}
PdfViewerWidget* PdfViewScreen::viewer() const {
    return m_viewer;
}

void PdfViewScreen::loadView() {
    m_viewer = new PdfViewerWidget(m_document);
    connect(m_viewer, &PdfViewerWidget::done, this, &PdfViewScreen::close);
    setView(m_viewer);
}

void PdfViewScreen::viewWillAppear(bool) {
    // The page gets the whole display while it is read.
    if (auto* window = ui::Window::keyWindow()) {
        // The earlier state is kept so that leaving restores it rather than always showing the
        // bar.
        m_statusBarWasHidden = window->isStatusBarHidden();
        window->setStatusBarHidden(true);
    }
    if (m_viewer)
        m_viewer->setFocus(Qt::OtherFocusReason);
}

void PdfViewScreen::viewWillDisappear(bool) {
    if (auto* window = ui::Window::keyWindow())
        window->setStatusBarHidden(m_statusBarWasHidden);
}

void PdfViewScreen::close() {
    // The screen may be destroyed during the animated dismissal. The QPointer then reads null, so
    // the delegate is called only while the screen still exists.
    const QPointer<PdfViewScreen> self(this);
    dismissViewControllerAnimated(true, [self] {
        if (self && self->m_delegate)
            self->m_delegate->pdfViewScreenDidClose(self);
    });
}

} // namespace pdf
