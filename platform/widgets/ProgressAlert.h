#pragma once
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace widgets {

class ProgressAlertView;

// A modal alert with a title and a bar from 0 to 1. show() covers the window
// and returns at once: the window takes no input until hide(), and the caller
// keeps running on the event loop (no nested loop). Destroying a shown alert
// takes it off the screen.
class ProgressAlert {
  public:
    explicit ProgressAlert(const QString& title = {});
    ~ProgressAlert();
    ProgressAlert(const ProgressAlert&) = delete;
    ProgressAlert& operator=(const ProgressAlert&) = delete;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    double progress() const { return m_progress; }
    // Clamped to 0..1; anything that is not a number counts as 0.
    void setProgress(double progress);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    bool clipsToBounds() const { return m_clips; }
    void setClipsToBounds(bool clips) { m_clips = clips; }

    // Covers the window of `over`, or the display window when none is given.
    void show(QWidget* over = nullptr);
    void hide();
    bool isShowing() const;
    QWidget* hostWindow() const;
    const ProgressAlertView* alertView() const;

    // The alert most recently shown of those on screen, or none.
    static const ProgressAlert* visibleAlert();

  private:
    QString m_title;
    double m_progress = 0;
    QColor m_background = Qt::transparent;
    qreal m_cornerRadius;
    bool m_clips = false;
    bool m_shown = false;
    bool m_hadWindow = false;
    QPointer<ProgressAlertView> m_view;
};

} // namespace widgets
