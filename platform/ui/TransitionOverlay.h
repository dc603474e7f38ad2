#pragma once
#include <QList>
#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

namespace ui {

// Draws a screen change from two pictures while the real widgets already hold the new
// state: the change itself (and its lifecycle calls) happens at once, this only paints the
// motion above it and removes itself when done. It lets clicks through.
class TransitionOverlay : public QWidget {
    Q_OBJECT
  public:
    enum class Kind {
        PushForward, // the new picture comes in from the right, the old one moves left
        PushBack,    // the reverse
        SlideUp,     // the new picture rises from the bottom over the old one
        SlideDown,   // the old picture sinks and uncovers the new one
        SheetIn,     // a sheet fades and grows in over a dimmed picture
        SheetOut,    // the reverse
    };

    static constexpr int kDurationMs = 300;

    // Whether a change of `host` should be drawn: animated, not in instant mode, on screen.
    static bool wanted(bool animated, const QWidget* host);
    // Delivers pending layout requests so that a picture grabbed next shows the new state.
    static void settleLayouts();

    TransitionOverlay(Kind kind, QPixmap from, QPixmap to, QWidget* parent);

    // Parts that cross-fade in place instead of moving (bars), in overlay coordinates.
    void setFadeRects(QList<QRect> rects) { m_fadeRects = std::move(rects); }
    // Part of the pictures that moves when sliding up or down; above it they cross-fade.
    void setMovingTop(int top) { m_movingTop = top; }
    // The sheet's own picture and place, and the area it dims.
    void setSheet(QPixmap sheet, const QRect& rect, const QRect& dimmed, const QColor& dim);

    void start();
    double progress() const { return m_progress; }
    // The running animation (real time); it deletes the overlay when it finishes.
    QVariantAnimation* animation() const { return m_animation; }
    Kind kind() const { return m_kind; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    void paintPush(QPainter& p, double t, bool forward) const;
    void paintSlide(QPainter& p, double t, bool up) const;
    void paintSheet(QPainter& p, double t) const;
    void paintFades(QPainter& p, double t) const;

    Kind m_kind;
    QPixmap m_from;
    QPixmap m_to;
    QList<QRect> m_fadeRects;
    int m_movingTop = 0;
    QPixmap m_sheet;
    QRect m_sheetRect;
    QRect m_dimmed;
    QColor m_dim;
    double m_progress = 0;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace ui
