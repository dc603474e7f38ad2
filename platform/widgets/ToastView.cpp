/*
 * Paints one notice as a rounded pill with an optional icon and wrapped text. sizeHint() sizes it
 * from the text and the parent window's width, with kShadow pixels of room on every side, so
 * boxRect() is the pill inside that room. place() centres it near the window bottom. The filter on
 * the window runs place() again on resizes and raises the toast above children added later.
 */
#include "widgets/ToastView.h"

#include "widgets/FloatingDisplay.h"
#include "widgets/PanelStyle.h"

#include <QChildEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace widgets {
namespace {
constexpr int kTextPixels = 15;
constexpr int kPadH = 18;
constexpr int kPadV = 11;
constexpr int kImageSize = 26;
constexpr int kImageGap = 10;
constexpr int kMaxWidth = 440;
constexpr int kSideMargin = 24;
constexpr int kShadow = 7; // room around the pill for its shadow
} // namespace

ToastView::ToastView(QWidget* window, const QString& text, const QImage& image)
    : m_text(text), m_image(image) {
    // Clicks and focus pass through to whatever lies under the toast.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Marked before it joins the window, so covers already there let it float above them.
    FloatingDisplay::mark(this);
    setParent(window);
    // Watches the window so the toast follows its size and stays on top.
    window->installEventFilter(this);
    place();
    raise();
}

void ToastView::setOpacity(qreal opacity) {
    const qreal clamped = std::clamp<qreal>(opacity, 0, 1);
    // An unchanged opacity skips the repaint across the many fade ticks.
    if (clamped == m_opacity)
        return;
    m_opacity = clamped;
    update();
}

QRect ToastView::textRect(int maxWidth) const {
    const QFontMetrics fm(PanelStyle::font(kTextPixels, true));
    // The 10000-pixel height only gives room to wrap; the returned rect is the text's actual size.
    return fm.boundingRect(QRect(0, 0, maxWidth, 10000), Qt::AlignCenter | Qt::TextWordWrap, m_text);
}

QSize ToastView::sizeHint() const {
    const int windowWidth = parentWidget() ? parentWidget()->width() : kMaxWidth;
    const int imageWidth = m_image.isNull() ? 0 : kImageSize + kImageGap;
    // Example: a 390-wide window with no image gives min(440, 342) − 36 = 306 for text, or 270
    // with an image; 40 is the floor on very narrow windows.
    const int maxText =
        std::max(40, std::min(kMaxWidth, windowWidth - 2 * kSideMargin) - 2 * kPadH - imageWidth);
    const QRect text = textRect(maxText);
    // An image, when present, sets a minimum inner height of 26.
    const int h = std::max(text.height(), m_image.isNull() ? 0 : kImageSize) + 2 * kPadV;
    return {text.width() + imageWidth + 2 * kPadH + 2 * kShadow, h + 2 * kShadow};
}

QRect ToastView::boxRect() const {
    return rect().adjusted(kShadow, kShadow, -kShadow, -kShadow);
}

void ToastView::place() {
    const QWidget* window = parentWidget();
    const QSize size = sizeHint();
    // Example: an 800-high window leaves 100 below the toast; any window under 512 high leaves 64.
    const int bottomGap = std::max(64, window->height() / 8);
    setGeometry((window->width() - size.width()) / 2, window->height() - bottomGap - size.height(),
                size.width(), size.height());
}

void ToastView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const QRect box = boxRect();
    // The radius is half the pill's height, up to 18, so short pills have fully round ends.
    PanelStyle::paintPanel(p, box, std::min<qreal>(box.height() / 2.0, 18));

    int x = box.left() + kPadH;
    if (!m_image.isNull()) {
        const QImage icon =
            m_image.scaled(kImageSize, kImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(
            QPointF(x + (kImageSize - icon.width()) / 2.0, box.center().y() + 1 - icon.height() / 2.0), icon);
        x += kImageSize + kImageGap;
    }
    p.setFont(PanelStyle::font(kTextPixels, true));
    p.setPen(PanelStyle::text());
    // box.right() + 1 is the pill's outer right edge, since QRect::right() lies one pixel inside
    // it.
    p.drawText(QRect(x, box.top() + kPadV, box.right() + 1 - kPadH - x, box.height() - 2 * kPadV),
               Qt::AlignCenter | Qt::TextWordWrap, m_text);
}

bool ToastView::eventFilter(QObject* watched, QEvent* e) {
    if (watched != parentWidget())
        return false;
    if (e->type() == QEvent::Resize)
        place();
    else if (e->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(e)->child() != this)
        raise();
    // Returns false so the window still handles every event itself.
    return false;
}

} // namespace widgets
