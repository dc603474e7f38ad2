/*
 * Spreads a transparent widget over its host and keeps it there. The constructor sizes it to the
 * host, watches the host's events, and starts an InputBlocker that exempts the cover. The filter
 * below refits the cover on resize and raises it again when children arrive.
 */
#include "widgets/CoverView.h"

#include "widgets/FloatingDisplay.h"

#include <QChildEvent>
#include <QResizeEvent>

namespace widgets {

CoverView::CoverView(QWidget* host) : QWidget(host) {
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host->rect());
    host->installEventFilter(this);
    // The blocker lets input to the cover through, so event() swallows that input itself.
    m_blocker = std::make_unique<InputBlocker>(host, this);
}

void CoverView::bringToFront() {
    raise();
    const auto siblings = parentWidget()->children();
    for (QObject* o : siblings)
        if (o->isWidgetType() && FloatingDisplay::isMarked(o))
            static_cast<QWidget*>(o)->raise();
}

bool CoverView::event(QEvent* e) {
    // Input that reaches the cover itself stops here.
    if (InputBlocker::isUserInput(e->type())) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

bool CoverView::eventFilter(QObject* watched, QEvent* e) {
    if (watched != parentWidget())
        return false;
    if (e->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        hostResized(static_cast<QResizeEvent*>(e)->oldSize());
    } else if (e->type() == QEvent::ChildAdded) {
        // Views added to the host later must stay below the cover.
        const QObject* child = static_cast<QChildEvent*>(e)->child();
        // Marked floating displays are skipped because bringToFront raises them anyway.
        if (child != this && child->isWidgetType() && !FloatingDisplay::isMarked(child))
            bringToFront();
    }
    return false;
}

} // namespace widgets
