#pragma once
#include "widgets/CoverView.h"
#include "widgets/ProgressBar.h"

namespace widgets {

// What the progress alert draws: it dims and covers the whole window, so the
// screen under it takes no input, and shows a rounded box with the title and a bar.
class ProgressAlertView : public CoverView {
    Q_OBJECT

  public:
    explicit ProgressAlertView(QWidget* window);

    void setTitle(const QString& title);
    void setProgress(double progress);
    void setBoxLook(const QColor& background, qreal cornerRadius);

    ProgressBar* bar() const { return m_bar; }
    QRectF boxRect() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    struct TitleLine {
        QString text;
        bool heading = false;
    };
    QList<TitleLine> titleLines(qreal width) const;
    static QFont headingFont();
    static QFont detailFont();
    static qreal lineHeight(const TitleLine& line);
    void placeBar();

    QString m_title;
    QColor m_background = Qt::transparent;
    qreal m_cornerRadius;
    ProgressBar* m_bar = nullptr;
};

} // namespace widgets
