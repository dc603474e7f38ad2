#pragma once
#include <QImage>
#include <QWidget>

namespace widgets {

// One notice on screen: a dark rounded pill near the bottom of the window with
// an optional image and the text. It takes no input and fades in and out.
class ToastView : public QWidget {
    Q_OBJECT

  public:
    ToastView(QWidget* window, const QString& text, const QImage& image);

    QString text() const { return m_text; }
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);

    QSize sizeHint() const override;
    // The pill itself, inside the room left for its shadow.
    QRect boxRect() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void place();
    QRect textRect(int maxWidth) const;

    QString m_text;
    QImage m_image;
    qreal m_opacity = 1;
};

} // namespace widgets
