#pragma once
#include <QColor>
#include <QLabel>
#include <QWidget>

namespace widgets {

// A bar from 0 to 1 with an optional text inside. Without a background colour
// and without text it draws a slim track across the middle of its frame; with
// either it fills its frame, so the text sits on the bar.
class ProgressBar : public QWidget {
    Q_OBJECT

  public:
    enum Style { Default = 0, Bar = 1 };

    explicit ProgressBar(int style = Default, QWidget* parent = nullptr);
    explicit ProgressBar(QWidget* parent) : ProgressBar(Default, parent) {}

    int style() const { return m_style; }

    double progress() const { return m_progress; }
    // Clamped to 0..1; anything that is not a number counts as 0.
    void setProgress(double progress);

    // The label inside the bar; screens may place and style it themselves.
    QLabel* label() const { return m_label; }
    QString text() const { return m_label->text(); }
    void setText(const QString& text);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    QColor progressTintColor() const { return m_progressTint; }
    void setProgressTintColor(const QColor& color);
    QColor trackTintColor() const { return m_trackTint; }
    void setTrackTintColor(const QColor& color);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    // Keeps the label inside the rounded shape.
    bool clipsToBounds() const { return m_clips; }
    void setClipsToBounds(bool clips);

    // Where the track and the filled part are drawn.
    QRectF trackRect() const;
    QRectF fillRect() const;
    QColor fillColor() const;

    QSize sizeHint() const override { return {240, 25}; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    bool fillsFrame() const;
    qreal radiusFor(const QRectF& track) const;
    void updateClip();

    int m_style = Default;
    double m_progress = 0;
    QColor m_background = Qt::transparent;
    QColor m_progressTint;
    QColor m_trackTint;
    qreal m_cornerRadius = 0;
    bool m_clips = false;
    QLabel* m_label = nullptr;
    QRect m_labelAutoRect; // where the bar last put its label
};

} // namespace widgets
