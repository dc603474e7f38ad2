/*
 * Builds the panel as a patterned widget placed in the table's content, with five tap targets that
 * report an Action. It also adds right and left swipe recognisers to the table, which report
 * through onSwipe. Every move goes through setRect. m_generation is bumped on every show or hide,
 * so a delayed hide queued by slideOut is dropped once the panel has been shown or hidden again.
 */
#include "library/SwipePanel.h"

#include "common/ThemePalette.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/Image.h"
#include "ui/TableView.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr double kSlideSeconds = 0.5;

// The panel's picture, repeated as a pattern; the art is drawn at twice its size in points.
class PatternView : public QWidget {
  public:
    // The art is scaled once to kWidth by kHeight. Without art, the panel is filled with the tint
    // colour instead.
    explicit PatternView(const ui::Image& art) {
        if (!art.isNone())
            m_tile = art.pixmap().scaled(SwipePanel::kWidth, SwipePanel::kHeight, Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (m_tile.isNull())
            painter.fillRect(rect(), ThemePalette::tint());
        else
            painter.drawTiledPixmap(rect(), m_tile);
    }

  private:
    QPixmap m_tile;
};
} // namespace

SwipePanel::SwipePanel(ui::TableView* table, QObject* parent) : QObject(parent), m_table(table) {
    // The buttons are invisible: the picture shows what they do.
    auto* panel = new PatternView(ui::Image::named(QStringLiteral("swipeoptions.png")));
    const auto button = [&](int x, int y, const char* name, Action action) {
        auto* b = new ui::Button(ui::Button::Type::Custom, panel);
        b->setGeometry(x, y, 40, 50);
        b->setToolTip(QLatin1String(name));
        b->onTap = [this, action](ui::Button*) {
            if (onAction)
                onAction(action);
        };
        return b;
    };
    button(5, 0, "Rename", Action::Rename);
    button(55, 5, "Copy", Action::Copy);
    // The mail button is kept because isShowing reads its enabled state to tell a shown panel from
    // one sliding out.
    m_mail = button(100, 0, "E-mail", Action::Mail);
    button(145, 0, "Zip", Action::Zip);
    button(190, 0, "Remove", Action::Remove);
    m_view = panel;
    m_rect = QRect(0, 0, kWidth, kHeight);
    m_table->setContentSubviewRect(panel, m_rect);
    panel->hide();

    for (int direction : {ui::SwipeGestureRecognizer::Right, ui::SwipeGestureRecognizer::Left}) {
        auto* recognizer = new ui::SwipeGestureRecognizer(direction, this);
        recognizer->addToView(m_table);
        recognizer->onAction = [this, direction](ui::GestureRecognizer* r) {
            if (onSwipe)
                onSwipe(r, direction == ui::SwipeGestureRecognizer::Right ? 1 : 2);
        };
        m_recognizers << recognizer;
    }
}

bool SwipePanel::isShowing() const {
    return m_view && m_view->isVisible() && m_mail && m_mail->isEnabled();
}

void SwipePanel::setButtonsEnabled(bool enabled) {
    for (auto* b : m_view->findChildren<ui::Button*>())
        b->setEnabled(enabled);
}

void SwipePanel::setRect(const QRect& rect, bool animated) {
    if (m_animation)
        m_animation->stop();
    // A running slide is stopped and the new one starts from the previous target rect. A slide cut
    // short therefore jumps to where it was headed and continues from there.
    const QRect from = m_rect;
    m_rect = rect;
    if (!animated || ui::Animation::isInstant()) {
        m_table->setContentSubviewRect(m_view, rect);
        return;
    }
    auto* animation = new QVariantAnimation(m_view);
    animation->setStartValue(from);
    animation->setEndValue(rect);
    animation->setDuration(int(kSlideSeconds * 1000));
    connect(animation, &QVariantAnimation::valueChanged, m_view,
            [this](const QVariant& value) { m_table->setContentSubviewRect(m_view, value.toRect()); });
    m_animation = animation;
    // DeleteWhenStopped frees the animation when it ends or is stopped, and the m_animation
    // QPointer then reads null.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SwipePanel::slideInBeside(const QRect& row) {
    const int width = m_table->viewport()->width();
    ++m_generation;
    // The panel is placed just past the viewport's right edge without animation, then slides until
    // its right side sits 1 px inside the edge. Example: a viewport 320 px wide moves x from 320
    // to 79, 5 px below the row's top.
    setRect(QRect(width, row.y() + 5, kWidth, kHeight), false);
    m_view->raise();
    m_view->show();
    setButtonsEnabled(true);
    setRect(QRect(width - kWidth - 1, row.y() + 5, kWidth, kHeight), true);
}

void SwipePanel::slideOut(int rightEdge) {
    if (!m_view || !m_view->isVisible())
        return;
    setButtonsEnabled(false);
    // The buttons are disabled first, so isShowing turns false as soon as the slide starts.
    const int generation = ++m_generation;
    setRect(QRect(rightEdge, m_rect.y(), kWidth, m_rect.height()), true);
    // The hide waits as long as the slide does. If slideInBeside or hideAtOnce has run in the
    // meantime, the generation differs and the panel stays.
    ui::Animation::run(this, kSlideSeconds, {}, [this, generation] {
        if (generation == m_generation && m_view)
            m_view->hide();
    });
}

void SwipePanel::hideAtOnce() {
    if (!m_view)
        return;
    // Bumping the generation cancels any hide still pending from slideOut.
    ++m_generation;
    if (m_animation)
        m_animation->stop();
    setButtonsEnabled(false);
    m_view->hide();
}
