/*
 * Builds a fixed-size password card as a child of the host widget: a picture under two invisible,
 * tap-only buttons and a masked text field that takes the keyboard at once. OK and Cancel call
 * onOk and onCancel only when they are set, and whoever set them reads passwordTxtField. The box
 * watches its host so that it is placed again whenever the host is resized.
 */
#include "library/PdfPasswordBox.h"
#include "common/ThemePalette.h"

#include "foundation/Device.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/TextField.h"

#include <QEvent>

PdfPasswordBox::PdfPasswordBox(QWidget* host) : QWidget(host) {
    resize(kSize);
    auto* card = new ui::ImageView(ui::Image::named(QStringLiteral("passwordbox-iphone.png")), this);
    card->setContentMode(ui::ImageView::ContentMode::ScaleToFill);
    card->setGeometry(0, 0, kSize.width(), kSize.height());

    // The card draws the button labels; the buttons only take the taps.
    m_ok = new ui::Button(ui::Button::Type::Custom, this);
    m_ok->setGeometry(160, 162, 86, 28);
    m_ok->setAccessibleName(QStringLiteral("OK"));
    m_ok->onTap = [this](ui::Button*) {
        if (onOk)
            onOk();
    };
    m_cancel = new ui::Button(ui::Button::Type::Custom, this);
    m_cancel->setGeometry(42, 162, 86, 28);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_cancel->onTap = [this](ui::Button*) {
        if (onCancel)
            onCancel();
    };

    auto* field = new ui::TextField(this);
    field->setGeometry(42, 90, 200, 31);
    field->setSecureTextEntry(true);
    field->setPlaceholder(QStringLiteral("Enter Password"));
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setFont(ThemePalette::passwordFieldFont());
    field->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText |
                               Qt::ImhHiddenText);
    field->setStyleSheet(ThemePalette::passwordFieldStyleSheet());
    passwordTxtField = field;

    // The box filters its host's events so that eventFilter places it again on each host resize.
    // place() is also called here, because no resize comes for the host's current size.
    host->installEventFilter(this);
    place();
    raise();
    show();
    field->becomeFirstResponder();
}

bool PdfPasswordBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void PdfPasswordBox::place() {
    const QWidget* host = parentWidget();
    if (!host)
        return;
    // The box is centred across the host. Example: for a host 100 px wider than kSize, x is 50.
    const int x = (host->width() - kSize.width()) / 2;
    // On a pad the box is also centred down the host; elsewhere it sits 20 px from the top so the
    // keyboard does not cover it.
    const int y = fnd::Device::isPad() ? (host->height() - kSize.height()) / 2 : 20;
    move(x, y);
}
