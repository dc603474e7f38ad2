/*
 * Fakes a push by grabbing the window before and after an unanimated presentation, then sliding
 * the two pictures across an overlay that ignores the mouse. The overlay owns its animation and
 * deletes itself when the animation finishes, so the caller keeps nothing.
 */
#include "library/PushTransition.h"

#include "ui/Animation.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

namespace {

// Paints the two pictures of the window side by side, shifted by the progress.
class SlideOverlay : public QWidget {
  public:
    SlideOverlay(QPixmap from, QPixmap to, QWidget* parent)
        : QWidget(parent), m_from(std::move(from)), m_to(std::move(to)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setProgress(double progress) {
        m_progress = progress;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Example: at progress 0.25 on an overlay 400 px wide, shift is 100, so the old picture is
        // drawn from -100 and the new one from 300.
        const int shift = int(width() * m_progress);
        p.drawPixmap(-shift, 0, m_from);
        p.drawPixmap(width() - shift, 0, m_to);
    }

  private:
    QPixmap m_from;
    QPixmap m_to;
    double m_progress = 0;
};

} // namespace

void PushTransition::present(ui::ViewController& presenter, std::unique_ptr<ui::ViewController> screen) {
    ui::Window* window = ui::Window::keyWindow();
    if (ui::Animation::isInstant() || !window || !window->isVisible()) {
        presenter.presentViewController(std::move(screen), false);
        return;
    }
    QPixmap before = window->grab();
    // The screen is already presented when the second grab is taken. The overlay therefore covers
    // a change that has already happened.
    presenter.presentViewController(std::move(screen), false);
    QPixmap after = window->grab();

    auto* overlay = new SlideOverlay(std::move(before), std::move(after), window);
    window->addOverlay(overlay);
    overlay->setGeometry(window->rect());
    overlay->show();
    overlay->raise();
    auto* animation = new QVariantAnimation(overlay);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(kDurationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(animation, &QVariantAnimation::valueChanged, overlay,
                     [overlay](const QVariant& v) { overlay->setProgress(v.toDouble()); });
    // The animation is a child of overlay, so deleting the overlay also deletes the animation.
    QObject::connect(animation, &QVariantAnimation::finished, overlay, [overlay] { overlay->deleteLater(); });
    animation->start();
}
