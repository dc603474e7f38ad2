#pragma once
#include <QWidget>

namespace widgets {

// A small spinner (white on a dark bar), for a bar slot while something loads. Hides
// itself when stopped if asked to.
class ActivityIndicator : public QWidget {
    Q_OBJECT
  public:
    explicit ActivityIndicator(QWidget* parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    QSize sizeHint() const override { return {20, 20}; }

    static constexpr int kFrames = 12;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    int m_frame = 0;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
};

} // namespace widgets
