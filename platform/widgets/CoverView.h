#pragma once
#include "widgets/InputBlocker.h"

#include <QWidget>
#include <memory>

namespace widgets {

// A transparent child that covers its whole host, stays above the host's other
// children, follows the host's size and keeps input from reaching the host
// while it exists. Displays that block a screen draw on top of it.
class CoverView : public QWidget {
    Q_OBJECT

  public:
    explicit CoverView(QWidget* host);

    // Above the host's other children, but below floating displays.
    void bringToFront();

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // The host changed size; the cover already has the new geometry.
    virtual void hostResized(const QSize& oldSize) {}

  private:
    std::unique_ptr<InputBlocker> m_blocker;
};

} // namespace widgets
