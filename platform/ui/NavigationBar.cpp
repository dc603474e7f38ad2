/*
 * Draws the bar and places the shown item's title, bar buttons and back button. setItem hooks the
 * item's onChanged, so any change to the item runs rebuild, which drops the old back button, bar
 * widgets and borrowed title view and makes them again from the item; layoutItems then places
 * them, and a resize runs layoutItems alone. The item is read only while m_itemOwner, a guarded
 * pointer to its owner, is set; once the owner goes, the bar shows an empty title and no items.
 * The title view stays the item's: the bar parents it only while it is shown and unparents it
 * before dropping it.
 */
#include "ui/NavigationBar.h"

#include "ui/BarButtonView.h"
#include "ui/BarPainter.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace ui {

// The title starts bold at 20 px and may shrink to 14 px, the same smallest size layoutItems
// measures with. The shadow sits one pixel above the text, with no blur.
NavigationBar::NavigationBar(QWidget* parent) : QWidget(parent), m_tint(Color::tint()) {
    setFixedHeight(kHeight);
    m_title = new Label({}, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(Font::boldSystem(20));
    m_title->setTextColor(Qt::white);
    m_title->setAdjustsFontSizeToFitWidth(true, 14);
    auto* shadow = new QGraphicsDropShadowEffect(m_title);
    shadow->setOffset(0, -1);
    shadow->setBlurRadius(0);
    shadow->setColor(QColor(0, 0, 0, 90));
    m_title->setGraphicsEffect(shadow);
}

// The item's onChanged captures this, so it is cleared while the item still lives. The title view
// is unparented so it is not deleted along with the bar's children.
NavigationBar::~NavigationBar() {
    if (m_item && m_itemOwner)
        m_item->onChanged = nullptr;
    if (m_titleView && m_titleView->parentWidget() == this)
        m_titleView->setParent(nullptr);
}

void NavigationBar::setTintColor(const QColor& tint) {
    m_tint = tint;
    rebuild();
}

void NavigationBar::setBackgroundImage(const Image& image) {
    m_background = image;
    update();
}

void NavigationBar::setBarStyle(Style style) {
    m_style = style;
    rebuild();
}

void NavigationBar::setTranslucent(bool translucent) {
    m_translucent = translucent;
    update();
}

QColor NavigationBar::effectiveTint() const {
    return m_style == Style::Black ? QColor(0x2a, 0x2d, 0x31) : m_tint;
}

// The old item is unhooked only while its owner lives, since a gone owner may have taken the item
// with it.
void NavigationBar::setItem(NavigationItem* item, const QString& backTitle, bool backTitleGivesWay) {
    if (m_item && m_itemOwner)
        m_item->onChanged = nullptr;
    m_item = item;
    m_itemOwner = item ? item->owner() : nullptr;
    m_backTitle = backTitle;
    m_backTitleGivesWay = backTitleGivesWay;
    if (m_item)
        m_item->onChanged = [this] { rebuild(); };
    rebuild();
}

QString NavigationBar::titleText() const {
    return m_title->text();
}

bool NavigationBar::isBackButtonShown() const {
    return m_back && m_back->isVisible();
}

QString NavigationBar::backButtonTitle() const {
    return isBackButtonShown() ? m_back->text() : QString();
}

void NavigationBar::tapBackButton() {
    if (isBackButtonShown() && onBack)
        onBack();
}

// The title view is unparented before m_titleView is reset, so the item's widget outlives each
// rebuild instead of being deleted with the bar.
void NavigationBar::rebuild() {
    m_host.clear();
    delete m_back.data();
    if (m_titleView && m_titleView->parentWidget() == this) {
        m_titleView->hide();
        m_titleView->setParent(nullptr);
    }
    m_left.clear();
    m_right.clear();
    m_titleView = nullptr;
    // With no item, or an item whose owner is gone, the bar keeps only an empty title.
    const bool alive = m_item && m_itemOwner;
    m_title->setText(alive ? m_item->title() : QString());
    if (alive) {
        const QList<BarButtonItem*> left = m_item->leftBarButtonItems();
        m_left = m_host.show(left, effectiveTint());
        // A back button appears only when the screen has no left items, does not hide it, and a
        // back title was given.
        if (left.isEmpty() && !m_item->hidesBackButton() && !m_backTitle.isEmpty()) {
            m_back = new BarButtonView(m_backTitle, this);
            m_back->setTint(effectiveTint());
            connect(m_back, &QAbstractButton::clicked, this, &NavigationBar::tapBackButton);
            m_back->show();
        }
        m_right = m_host.show(m_item->rightBarButtonItems(), effectiveTint());
        if (QWidget* view = m_item->titleView()) {
            m_titleView = view;
            view->setParent(this);
            view->show();
        }
    }
    m_title->setVisible(!m_titleView);
    layoutItems();
    update();
}

// Places right items from the right edge inward, then the back button and left items from the
// left, then the title in what remains.
void NavigationBar::layoutItems() {
    const int margin = 6;
    int left = margin;
    const bool alive = m_item && m_itemOwner;
    // Resets the full title, since an earlier pass may have left the short title in the label.
    if (alive)
        m_title->setText(m_item->title());
    QFont smallest = m_title->font();
    smallest.setPixelSize(14);
    // Title width at 14 px plus 16. Measures the title view's own text when one is shown.
    const auto widthAtSmallest = [&smallest](const QString& text) {
        return QFontMetrics(smallest).horizontalAdvance(text) + 16;
    };
    auto place = [](QWidget* w, int x) {
        const QSize size = BarItemHost::preferredSize(w);
        const int h = qMin(size.height(), kHeight - 8);
        w->setGeometry(x, (kHeight - h) / 2, size.width(), h);
        return size.width();
    };
    int right = width() - margin;
    for (qsizetype i = m_right.size() - 1; i >= 0; --i) {
        QWidget* w = m_right[i];
        if (!w)
            continue;
        right -= BarItemHost::preferredSize(w).width();
        place(w, right);
        right -= margin;
    }
    if (m_back) {
        // A long back title gives way to "Back" when the title would not fit at its smallest size.
        m_back->setText(m_backTitle);
        if (m_backTitleGivesWay && !m_titleView && !m_title->text().isEmpty()) {
            const int titleMin = widthAtSmallest(m_title->text());
            const int full = BarItemHost::preferredSize(m_back).width();
            // Example: width 320, no right items, so right is 314; left is 6 and the full back
            // title is 120 wide, leaving 314 - 132 = 182. A title needing more than 182 at 14 px
            // swaps in "Back", and the full title returns if "Back" is not narrower.
            if (right - (left + full + margin) < titleMin) {
                m_back->setText(QStringLiteral("Back"));
                if (BarItemHost::preferredSize(m_back).width() >= full)
                    m_back->setText(m_backTitle);
            }
        }
        left += place(m_back, left) + margin;
    }
    for (QWidget* w : m_left)
        if (w)
            left += place(w, left) + margin;
    // A title with no room even then gives way to the screen's short title, where it has one.
    if (alive && !m_titleView && !m_item->shortTitle().isEmpty() &&
        right - left - 8 < widthAtSmallest(m_title->text()))
        m_title->setText(m_item->shortTitle());
    // Centred on the bar when it fits between the side items, else centred between them.
    QWidget* title = m_titleView ? m_titleView.data() : m_title;
    const int wanted = m_titleView ? (m_titleView->sizeHint().isValid() ? m_titleView->sizeHint().width()
                                                                        : m_titleView->width())
                                   : m_title->fontMetrics().horizontalAdvance(m_title->text()) + 8;
    // Example: width 320, left 80, right 260 gives sideSpace max(80, 60) = 80. A wanted width of
    // 200 gives x = 60, under 80, so the title moves to x = 84 with width 260 - 80 - 8 = 172.
    const int sideSpace = qMax(left, width() - right);
    int x = (width() - wanted) / 2;
    int w = wanted;
    if (x < sideSpace) {
        x = left + 4;
        w = qMax(0, right - left - 8);
    }
    // A title view gets a height from 30 to 36 (kHeight - 8); the text label spans the full bar
    // height.
    const int h = m_titleView ? qMin(kHeight - 8, qMax(30, m_titleView->sizeHint().height())) : kHeight;
    title->setGeometry(x, (kHeight - h) / 2, w, h);
}

void NavigationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A translucent bar is painted with alpha 215 of 255.
    BarPainter::background(painter, rect(), effectiveTint(), m_background, BarPainter::Edge::Bottom,
                           m_translucent ? 215 : 255);
}

void NavigationBar::resizeEvent(QResizeEvent*) {
    layoutItems();
}

} // namespace ui
