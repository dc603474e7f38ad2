#pragma once
#include "ui/LayerTransition.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace ui {

// Draws one layer transition between two pictures of the layer while the real widgets
// already hold the new state, for the transition's own duration and timing, then goes away.
// Each type has its own look: a push slides, a cube turns, a flip turns the layer over (an
// aligned flip swings it on its edge), a ripple spreads waves, an iris closes and opens, a
// rotation spins the pictures, and a page curls up (or down) over the next one. Progress
// follows the application clock, so a virtual clock drives it too. It lets clicks through.
class LayerTransitionView : public QWidget {
    Q_OBJECT
  public:
    LayerTransitionView(const LayerTransition& transition, QPixmap from, QPixmap to, QWidget* parent);

    const LayerTransition& transition() const { return m_transition; }
    // Time passed as a share of the duration (0 to 1), and the same after the timing function.
    double elapsed() const;
    double progress() const;
    // Draws the transition at progress `t` (after timing) into `painter`, sized as this view.
    void paintAt(QPainter& painter, double t);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    enum class Kind { Push, Cube, Flip, AlignedFlip, Rotate, Ripple, Iris, Curl, UnCurl, Fade };
    static Kind kindOf(const QString& type);
    // Where the new picture comes from, as a unit step along the travel.
    QPoint towards() const;

    void paintPush(QPainter& p, double t) const;
    void paintCube(QPainter& p, double t) const;
    void paintFlip(QPainter& p, double t, bool aligned) const;
    void paintRotate(QPainter& p, double t) const;
    void paintRipple(QPainter& p, double t);
    void paintIris(QPainter& p, double t) const;
    void paintCurl(QPainter& p, double t, const QPixmap& page, const QPixmap& under) const;
    void tick();

    LayerTransition m_transition;
    Kind m_kind;
    QPixmap m_from;
    QPixmap m_to;
    double m_start = 0;
    // The ripple works on smaller copies of the pictures.
    QImage m_smallFrom;
    QImage m_smallTo;
};

} // namespace ui
