/*
 * Builds a row widget whose content view holds an image, a title label and a detail label, lays
 * them out by cell style, indentation, edit controls and accessory, then paints the background,
 * separators, edit controls and accessory glyphs itself. Each setter that changes a layout input
 * reruns layoutContent and repaints, and resizeEvent reruns the layout too. prepareForReuse
 * removes widgets added to the content view and restores the defaults, so a pooled cell starts out
 * like a new one. displayText turns what the row shows into one line of text.
 */
#include "ui/TableViewCell.h"

#include "ui/Color.h"
#include "ui/Font.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {
// Room kept at the right edge for a drawn accessory glyph when there is no accessory view;
// paintEvent centres the glyph at width minus 20.
constexpr int kAccessoryWidth = 32;
} // namespace

// The labels and image view are children of the content view, so the geometry that layoutContent
// gives them is relative to it and moves with the edit gutter and indentation.
TableViewCell::TableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), m_style(style), m_reuseIdentifier(reuseIdentifier) {
    m_contentView = new QWidget(this);
    m_imageView = new ImageView({}, m_contentView);
    m_textLabel = new Label({}, m_contentView);
    m_detailLabel = new Label({}, m_contentView);
    resetLabels();
}

// The defaults depend on the style: Value1 gets a 16 pt, right-aligned detail in a darker tint,
// while the other styles get a 13 pt, left-aligned detail in the secondary text colour.
void TableViewCell::resetLabels() {
    m_textLabel->setText({});
    m_textLabel->setFont(Font::boldSystem(17));
    m_textLabel->setTextColor(Color::text());
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_textLabel->setNumberOfLines(1);
    m_textLabel->setAdjustsFontSizeToFitWidth(false);
    m_detailLabel->setText({});
    m_detailLabel->setFont(Font::system(m_style == Style::Value1 ? 16 : 13));
    m_detailLabel->setTextColor(m_style == Style::Value1 ? Color::tint().darker(115)
                                                         : Color::secondaryText());
    m_detailLabel->setAlignment((m_style == Style::Value1 ? Qt::AlignRight : Qt::AlignLeft) |
                                Qt::AlignVCenter);
    m_detailLabel->setNumberOfLines(1);
    m_imageView->setImage({});
    m_imageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);
}

void TableViewCell::prepareForReuse() {
    // Only direct children other than the three built-in views are deleted, and their own children
    // go with them, so widgets added for one row do not pile up when the cell is reused.
    const QList<QWidget*> added = m_contentView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : added)
        if (child != m_textLabel && child != m_detailLabel && child != m_imageView)
            delete child;
    resetLabels();
    m_textLabel->show();
    m_detailLabel->show();
    m_imageView->show();
    // This deletes any custom accessory view; the layoutContent call below runs again once every
    // field is back to its default.
    setAccessoryView(nullptr);
    m_accessory = Accessory::None;
    m_selectionStyle = SelectionStyle::Blue;
    m_background = Color::white();
    m_tag = 0;
    m_indentation = 0;
    m_selected = false;
    layoutContent();
    update();
}

void TableViewCell::setAccessoryType(Accessory accessory) {
    m_accessory = accessory;
    layoutContent();
    update();
}

void TableViewCell::setAccessoryView(QWidget* view) {
    // The old accessory view is deleted only when it differs from the new one, so setting the same
    // view again keeps it alive.
    if (m_accessoryView && m_accessoryView != view)
        delete m_accessoryView.data();
    m_accessoryView = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    layoutContent();
}

void TableViewCell::setIndentationLevel(int level) {
    m_indentation = level;
    layoutContent();
}

// The animated flag is ignored. Selection changes only the fill colour, so a repaint is enough and
// no relayout is needed.
void TableViewCell::setSelected(bool selected, bool) {
    m_selected = selected;
    update();
}

void TableViewCell::setEditing(bool editing, bool) {
    m_editing = editing;
    layoutContent();
    update();
}

void TableViewCell::setShowsEditControl(bool shows) {
    m_showsEditControl = shows;
    layoutContent();
    update();
}

void TableViewCell::setShowsDeleteControl(bool shows) {
    m_showsDeleteControl = shows;
    layoutContent();
    update();
}

void TableViewCell::setShowsReorderControl(bool shows) {
    m_showsReorderControl = shows;
    layoutContent();
    update();
}

// Edges and grouping affect painting only, so there is no relayout.
void TableViewCell::setGroupEdges(int edges, bool grouped) {
    m_edges = edges;
    m_grouped = grouped;
    update();
}

void TableViewCell::resizeEvent(QResizeEvent*) {
    layoutContent();
}

// Example: not editing, width 320, indentation 0, a Checkmark and no accessory view gives left 0
// and right 288. With no image, x is 12 and textWidth is 288 - 12 - 8 = 268. While editing, no
// accessory width is reserved.
void TableViewCell::layoutContent() {
    const int left =
        (m_editing && (m_showsEditControl || m_showsDeleteControl) ? kEditGutter : 0) + m_indentation * 10;
    int right = width();
    if (m_editing && m_showsReorderControl)
        right -= kReorderWidth;
    if (m_accessoryView) {
        // The accessory view takes its size hint when that is valid, else its current size. It
        // sits 10 px from the right edge, centred vertically, and the content loses its width plus
        // 14.
        const QSize size =
            m_accessoryView->sizeHint().isValid() ? m_accessoryView->sizeHint() : m_accessoryView->size();
        m_accessoryView->setGeometry(right - size.width() - 10, (height() - size.height()) / 2, size.width(),
                                     size.height());
        right -= size.width() + 14;
    } else if (m_accessory != Accessory::None && !m_editing) {
        right -= kAccessoryWidth;
    }
    m_contentView->setGeometry(left, 0, qMax(0, right - left), height());
    const int h = height();
    int x = 12;
    if (!m_imageView->image().isNone()) {
        // The image is square, with a side of the height minus 10, capped at 40: a 54 px row gives
        // 40 and a 30 px row gives 20. The text then starts 12 px after it.
        const int side = qMin(h - 10, 40);
        m_imageView->setGeometry(x, (h - side) / 2, side, side);
        x += side + 12;
    } else {
        m_imageView->setGeometry(0, 0, 0, 0);
    }
    const int textWidth = qMax(0, m_contentView->width() - x - 8);
    const bool hasDetail = !m_detailLabel->text().isEmpty();
    // Subtitle puts a 22 px title just above the centre and an 18 px detail just below it; for h =
    // 54 the title's y is 6 and the detail's y is 29.
    if (m_style == Style::Subtitle && hasDetail) {
        m_textLabel->setGeometry(x, h / 2 - 21, textWidth, 22);
        m_detailLabel->setGeometry(x, h / 2 + 2, textWidth, 18);
    } else if (m_style == Style::Value1 && hasDetail) {
        // The value takes what it needs (up to half); the name keeps the rest.
        const int detailWidth = qMin(textWidth / 2, m_detailLabel->sizeHint().width());
        m_textLabel->setGeometry(x, 0, textWidth - detailWidth - 8, h);
        m_detailLabel->setGeometry(x + textWidth - detailWidth, 0, detailWidth, h);
    } else {
        // When there is no detail text, whatever the style, the detail label collapses to zero
        // size and the title takes the whole width.
        m_textLabel->setGeometry(x, 0, textWidth, h);
        m_detailLabel->setGeometry(0, 0, 0, 0);
    }
}

void TableViewCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0, -0.5, 0);
    // No highlight with selection style None, or in edit mode with an edit control, because the
    // checked circle drawn below shows the selection there instead.
    const bool highlighted =
        m_selected && m_selectionStyle != SelectionStyle::None && !(m_editing && m_showsEditControl);
    const QColor fill = highlighted ? (m_selectionStyle == SelectionStyle::Gray ? QColor(0xe4, 0xe7, 0xea)
                                                                                : Color::selection())
                                    : m_background;
    // Grouped cells round only the corners on their First or Last edge, with radius 9, using
    // quadratic curves whose control point is the corner itself. The outline uses a darker
    // separator colour.
    if (m_grouped) {
        QPainterPath path;
        const double radius = 9;
        const double top = (m_edges & First) ? radius : 0;
        const double bottom = (m_edges & Last) ? radius : 0;
        path.moveTo(r.left(), r.top() + top);
        if (top > 0)
            path.quadTo(r.topLeft(), QPointF(r.left() + top, r.top()));
        path.lineTo(r.right() - top, r.top());
        if (top > 0)
            path.quadTo(r.topRight(), QPointF(r.right(), r.top() + top));
        path.lineTo(r.right(), r.bottom() - bottom);
        if (bottom > 0)
            path.quadTo(r.bottomRight(), QPointF(r.right() - bottom, r.bottom()));
        path.lineTo(r.left() + bottom, r.bottom());
        if (bottom > 0)
            path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bottom));
        path.closeSubpath();
        painter.setPen(QPen(Color::separator().darker(108), 1));
        painter.setBrush(fill);
        painter.drawPath(path);
    } else {
        painter.fillRect(rect(), fill);
        painter.setPen(Color::separator());
        // The separator starts where the text starts: 12 px into the content view, or 64 px with
        // an image (12 + 40 + 12).
        const int from = m_contentView->x() + (m_imageView->image().isNone() ? 12 : 64);
        painter.drawLine(from, height() - 1, width(), height() - 1);
    }
    // Within a group, every cell but the last draws an inner separator half a pixel above its
    // bottom edge.
    if (m_grouped && !(m_edges & Last)) {
        painter.setPen(Color::separator());
        painter.drawLine(QPointF(r.left() + 1, r.bottom() - 0.5), QPointF(r.right() - 1, r.bottom() - 0.5));
    }
    if (m_editing && m_showsEditControl) {
        // The circle is centred 20 px from the left plus 10 px per indentation level, matching the
        // shift layoutContent gives the content; it is filled with a tick when the cell is
        // selected.
        const QPointF c(20 + m_indentation * 10, height() / 2.0);
        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Color::tint());
            painter.drawEllipse(c, 11, 11);
            painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(QPolygonF({c + QPointF(-5, 0), c + QPointF(-1.5, 4), c + QPointF(5, -4)}));
        } else {
            painter.setPen(QPen(QColor(0xb5, 0xbf, 0xc9), 1.5));
            painter.setBrush(Qt::white);
            painter.drawEllipse(c, 11, 11);
        }
    }
    if (m_editing && m_showsDeleteControl) {
        const QPointF c(20 + m_indentation * 10, height() / 2.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd9, 0x32, 0x2b));
        painter.drawEllipse(c, 11, 11);
        painter.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(c + QPointF(-5.5, 0), c + QPointF(5.5, 0));
    }
    if (m_editing && m_showsReorderControl) {
        const double x = width() - kReorderWidth / 2.0;
        painter.setPen(QPen(QColor(0x9a, 0xa5, 0xb0), 2, Qt::SolidLine, Qt::RoundCap));
        for (const double dy : {-5.0, 0.0, 5.0})
            painter.drawLine(QPointF(x - 9, height() / 2.0 + dy), QPointF(x + 9, height() / 2.0 + dy));
    }
    // There are no glyphs when a custom view is the accessory or while editing, which matches
    // layoutContent reserving no accessory width while editing.
    if (m_accessoryView || m_editing)
        return;
    const QPointF a(width() - kAccessoryWidth / 2.0 - 4, height() / 2.0);
    switch (m_accessory) {
    case Accessory::DisclosureIndicator:
        painter.setPen(QPen(QColor(0x9a, 0xa5, 0xb0), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({a + QPointF(-3, -6), a + QPointF(3, 0), a + QPointF(-3, 6)}));
        break;
    case Accessory::DetailDisclosureButton:
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::tint());
        painter.drawEllipse(a, 11, 11);
        painter.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({a + QPointF(-2, -5), a + QPointF(3, 0), a + QPointF(-2, 5)}));
        break;
    case Accessory::Checkmark:
        painter.setPen(QPen(Color::tint().darker(110), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({a + QPointF(-6, 0), a + QPointF(-2, 5), a + QPointF(6, -6)}));
        break;
    case Accessory::None:
        break;
    }
}

// Example: title "Inbox", detail "3", a disclosure indicator and selected gives "* Inbox | 3 >".
// Any other non-empty labels in the content view, searched recursively and not hidden themselves,
// are added between those parts and the accessory mark.
QString TableViewCell::displayText() const {
    QStringList parts;
    if (!m_textLabel->text().isEmpty())
        parts.append(m_textLabel->text());
    if (!m_detailLabel->text().isEmpty())
        parts.append(m_detailLabel->text());
    for (const QLabel* label : m_contentView->findChildren<QLabel*>())
        if (label != m_textLabel && label != m_detailLabel && !label->isHidden() && !label->text().isEmpty())
            parts.append(label->text());
    QString text = parts.join(QStringLiteral(" | "));
    if (m_accessory == Accessory::DisclosureIndicator || m_accessory == Accessory::DetailDisclosureButton)
        text += QStringLiteral(" >");
    else if (m_accessory == Accessory::Checkmark)
        text += QStringLiteral(" \u2713");
    if (m_selected)
        text.prepend(QStringLiteral("* "));
    return text;
}

} // namespace ui
