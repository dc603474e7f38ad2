#pragma once
#include "widgets/CoverView.h"

#include <optional>

namespace widgets {

// What the busy panel draws: it covers the whole view it was added to, so that
// nothing under it takes input, and shows a rounded box with a spinner and a title.
class ActivityPanelView : public CoverView {
    Q_OBJECT

  public:
    explicit ActivityPanelView(QWidget* host);

    void setTitle(const QString& title);
    // In the host's coordinates; none keeps the box in the middle of the host.
    void setCenter(std::optional<QPointF> center);
    void setAnimating(bool animating);
    bool isSpinning() const;
    int frame() const { return m_frame; }
    QRectF boxRect() const;

    static constexpr int kFrames = 12;
    static constexpr double kFrameSeconds = 1.0 / 12.0;

  protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void hostResized(const QSize& oldSize) override;

  private:
    void updateSpinner();
    void paintSpinner(QPainter& p, const QPointF& centre) const;
    QStringList titleLines(qreal width) const;

    QString m_title;
    std::optional<QPointF> m_center;
    int m_frame = 0;
    bool m_animating = false;
};

} // namespace widgets
