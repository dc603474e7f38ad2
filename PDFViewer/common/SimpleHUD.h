#pragma once
#include <QPointer>
#include <QWidget>

// A layer over the whole window that takes every tap while a slow step runs. One at most.
class SimpleHUD : public QWidget {
    Q_OBJECT
  public:
    static void show();
    static void dismiss();
    static SimpleHUD* current();

    // Called 0.2 s after show; does nothing.
    void start() {}
    int startCount() const { return m_starts; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    explicit SimpleHUD(QWidget* parent);
    int m_starts = 0;
};
