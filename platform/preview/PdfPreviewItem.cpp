/*
 * Shows a PDF through QPdfView, or first a lock page when the document opened locked. The lock
 * page asks for a password when needsPassword() holds and otherwise only says the file is
 * unreadable. A successful unlock removes the lock page and creates the view in the same layout.
 * After that, message() and passwordField() answer empty and null.
 */
#include "preview/PdfPreviewItem.h"

#include "pdf/PdfViewDocument.h"
#include "pdf/ViewerStyle.h"

#include "foundation/Localized.h"

#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QVBoxLayout>

namespace preview {
namespace {
// Looks up a localized string by its Latin-1 key.
QString text(const char* key) {
    return fnd::Localized::string(QString::fromLatin1(key));
}
} // namespace

PdfPreviewItem::PdfPreviewItem(const QString& path, QWidget* parent)
    : QWidget(parent), m_document(std::make_unique<pdf::PdfViewDocument>(path)) {
    // Made first because showPages adds the view to layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // An unlocked document goes straight to its pages; no lock page is built.
    if (!m_document->isLocked()) {
        showPages();
        return;
    }

    m_lockPage = new QWidget(this);
    m_lockPage->setObjectName(QStringLiteral("pdfLockPage"));
    m_lockPage->setAttribute(Qt::WA_StyledBackground);
    m_lockPage->setStyleSheet(QStringLiteral("#pdfLockPage { background: #f2f2f5; }"));
    auto* column = new QVBoxLayout(m_lockPage);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(14);
    auto* icon = new QLabel(m_lockPage);
    icon->setPixmap(pdf::ViewerStyle::icon(QStringLiteral("viewer-lock"), pdf::ViewerStyle::secondaryText())
                        .pixmap(56, 56));
    icon->setAlignment(Qt::AlignCenter);
    m_message = new QLabel(m_lockPage);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("font-size: 17px; color: #1c1c1e;"));
    column->addWidget(icon);
    column->addWidget(m_message);
    // Locked for a password: the form; locked for any other reason: only a message.
    if (m_document->needsPassword()) {
        m_message->setText(text("preview_pdfLocked"));
        m_password = new QLineEdit(m_lockPage);
        m_password->setEchoMode(QLineEdit::Password);
        m_password->setPlaceholderText(text("Enter Password"));
        m_password->setFixedWidth(280);
        m_password->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #c7c7cc; border-radius: 9px; "
                                                 "padding: 8px 10px; font-size: 16px; background: white; }"));
        auto* button = new QPushButton(text("preview_unlock"), m_lockPage);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                             "border-radius: 9px; padding: 9px 26px; font-size: 16px; }")
                                  .arg(pdf::ViewerStyle::tint().name()));
        column->addWidget(m_password, 0, Qt::AlignCenter);
        column->addWidget(button, 0, Qt::AlignCenter);
        // One action for the button and Return, both reading the field at the moment of the
        // attempt.
        auto attempt = [this] { unlock(m_password->text()); };
        connect(button, &QPushButton::clicked, this, attempt);
        connect(m_password, &QLineEdit::returnPressed, this, attempt);
    } else {
        m_message->setText(text("preview_pdfUnreadable"));
    }
    layout->addWidget(m_lockPage);
}

PdfPreviewItem::~PdfPreviewItem() {
    // The view holds the QtPdf document of m_document; it goes first.
    delete m_view;
}

bool PdfPreviewItem::isShowingPages() const {
    return m_view != nullptr;
}

QString PdfPreviewItem::message() const {
    // Null once unlocked, so the answer is empty from then on.
    return m_message ? m_message->text() : QString();
}

bool PdfPreviewItem::unlock(const QString& password) {
    // Already open: later calls succeed without touching the document.
    if (m_view)
        return true;
    // An empty password is never tried against the document.
    if (password.isEmpty() || !m_document->unlock(password)) {
        // The message changes only while a password is still needed.
        if (m_message && m_document->needsPassword())
            m_message->setText(
                text(password.isEmpty() ? "Please Enter Password" : "Please check the password."));
        return false;
    }
    // The field is cleared as soon as the password has served.
    m_password->clear();
    // Hidden now, deleted later, since this call can come from a signal of a widget on that page.
    m_lockPage->hide();
    m_lockPage->deleteLater();
    // Pointers are cleared at once, so message() and passwordField() never reach the dying page.
    m_lockPage = nullptr;
    m_password = nullptr;
    m_message = nullptr;
    showPages();
    return true;
}

void PdfPreviewItem::showPages() {
    m_view = new QPdfView(this);
    // The view shares m_document's QtPdf document, which is why the destructor deletes the view
    // first.
    m_view->setDocument(m_document->document());
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setPageSpacing(12);
    m_view->setDocumentMargins(QMargins(16, 16, 16, 16));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(pdf::ViewerStyle::scrollBarStyleSheet());
    QPalette palette = m_view->viewport()->palette();
    // Dark and Window are set to the same grey on both the viewport and the view, for the area
    // around the pages.
    palette.setColor(QPalette::Dark, QColor(0xe5, 0xe5, 0xea));
    palette.setColor(QPalette::Window, QColor(0xe5, 0xe5, 0xea));
    m_view->viewport()->setPalette(palette);
    m_view->setPalette(palette);
    m_view->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(m_view);
}

} // namespace preview
