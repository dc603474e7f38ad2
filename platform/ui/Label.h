#pragma once
#include <QLabel>

namespace ui {

// Text on screen. With one line and shrink-to-fit the font shrinks (down to the minimum
// size) until the text fits the width.
class Label : public QLabel {
    Q_OBJECT
  public:
    explicit Label(const QString& text = {}, QWidget* parent = nullptr);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    void setTextFont(const QFont& font);
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);
    bool adjustsFontSizeToFitWidth() const { return m_shrink; }
    void setAdjustsFontSizeToFitWidth(bool shrink, int minimumSize = 10);
    // Where a one-line text that does not fit gives way to the ellipsis (the end by default).
    Qt::TextElideMode lineBreakMode() const { return m_elide; }
    void setLineBreakMode(Qt::TextElideMode mode) {
        m_elide = mode;
        update();
    }
    Qt::Alignment textAlignment() const { return alignment(); }
    void setTextAlignment(Qt::Alignment alignment) { setAlignment(alignment | Qt::AlignVCenter); }
    // The font actually drawn (after shrinking).
    QFont fittedFont() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor m_textColor{0x22, 0x2b, 0x33};
    int m_lines = 1;
    bool m_shrink = false;
    int m_minimumSize = 10;
    Qt::TextElideMode m_elide = Qt::ElideRight;
};

} // namespace ui
