/*
 * Builds the password box over its host and keeps it the same size as the host. The constructor
 * lays out the card, the buttons and the field, then installs the box as an event filter on the
 * host so that place() runs again on every host resize. The dim fill, together with the swallowed
 * presses, releases and wheel events, keeps taps off the list beneath.
 */
#include "shared/PdfPasswordBox.h"
#include "common/ThemePalette.h"

#include "foundation/Device.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/TextField.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

PdfPasswordBox::PdfPasswordBox(QWidget* host) : QWidget(host) {
    // The box covers its host, dimmed, so nothing behind it can be tapped while it asks.
    setAttribute(Qt::WA_NoMousePropagation);
    m_card = new QWidget(this);
    m_card->resize(kSize);
    auto* art = new ui::ImageView(ui::Image::named(QStringLiteral("passwordbox-iphone.png")), m_card);
    art->setContentMode(ui::ImageView::ContentMode::ScaleToFill);
    art->setGeometry(0, 0, kSize.width(), kSize.height());

    // The card draws the button labels; the buttons only take the taps.
    m_ok = new ui::Button(ui::Button::Type::Custom, m_card);
    // OK sits on the right of the card and Cancel on the left, on the same row, over the button
    // images in the card art.
    m_ok->setGeometry(160, 162, 86, 28);
    m_ok->setAccessibleName(QStringLiteral("OK"));
    m_ok->onTap = [this](ui::Button*) {
        // A tap does nothing while no handler is set; the same holds for Cancel.
        if (onOk)
            onOk();
    };
    m_cancel = new ui::Button(ui::Button::Type::Custom, m_card);
    m_cancel->setGeometry(42, 162, 86, 28);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_cancel->onTap = [this](ui::Button*) {
        if (onCancel)
            onCancel();
    };

    auto* field = new ui::TextField(m_card);
    field->setGeometry(42, 90, 200, 31);
    field->setSecureTextEntry(true);
    field->setPlaceholder(QStringLiteral("Enter Password"));
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setFont(ThemePalette::passwordFieldFont());
    field->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText |
                               Qt::ImhHiddenText);
    field->setStyleSheet(ThemePalette::passwordFieldStyleSheet());
    passwordTxtField = field;

    // Without this filter the box would keep its first geometry and stop covering a host that
    // grows.
    host->installEventFilter(this);
    place();
    raise();
    show();
    // Focus goes to the field at once, so typing starts without a tap.
    field->becomeFirstResponder();
}

// Only resizes of the parent are acted on, and every event is still passed on.
bool PdfPasswordBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void PdfPasswordBox::place() {
    const QWidget* host = parentWidget();
    if (!host)
        return;
    setGeometry(host->rect());
    const int x = (host->width() - kSize.width()) / 2;
    // On a 768-high tablet host the card goes to y = (768 - 220) / 2 = 274; on a phone it sits 20
    // from the top whatever the height. A 320-wide host gives x = (320 - 285) / 2 = 17.
    const int y = fnd::Device::isPad() ? (host->height() - kSize.height()) / 2 : 20;
    m_card->move(x, y);
}

void PdfPasswordBox::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), ThemePalette::dimming());
}

// Accepting presses, releases and wheel events here keeps them from reaching widgets under the
// dimmed area.
void PdfPasswordBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void PdfPasswordBox::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void PdfPasswordBox::wheelEvent(QWheelEvent* event) {
    event->accept();
}
