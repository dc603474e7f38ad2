/*
 * Keeps a progress alert's title, value and box look in plain fields and copies each change onto a
 * ProgressAlertView while one exists, so the setters work before, during and after show(). show()
 * builds the view on the target window, or keeps the existing one if it already sits there. It
 * then records the alert in a process-wide list ordered by most recent show. When there is no
 * window at all, show() makes no view but still marks the alert shown. hide() and the destructor
 * delete the view and remove the alert from the list; visibleAlert() reads that list newest first.
 */
#include "widgets/ProgressAlert.h"

#include "widgets/DisplayHost.h"
#include "widgets/PanelStyle.h"
#include "widgets/ProgressAlertView.h"

#include <QList>
#include <cmath>

namespace widgets {
namespace {
// Shown alerts, oldest first.
QList<ProgressAlert*>& shownAlerts() {
    // Holds raw pointers, so an alert must leave the list when it is destroyed; the destructor
    // does this by calling hide().
    static QList<ProgressAlert*> alerts;
    return alerts;
}
} // namespace

ProgressAlert::ProgressAlert(const QString& title)
    : m_title(title), m_cornerRadius(PanelStyle::kPanelRadius) {}

ProgressAlert::~ProgressAlert() {
    hide();
}

void ProgressAlert::setTitle(const QString& title) {
    m_title = title;
    if (m_view)
        m_view->setTitle(title);
}

void ProgressAlert::setProgress(double progress) {
    m_progress = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    if (m_view)
        m_view->setProgress(m_progress);
}

void ProgressAlert::setBackgroundColor(const QColor& color) {
    m_background = color.isValid() ? color : QColor(Qt::transparent);
    if (m_view)
        m_view->setBoxLook(m_background, m_cornerRadius);
}

void ProgressAlert::setCornerRadius(qreal radius) {
    m_cornerRadius = std::max<qreal>(0, radius);
    if (m_view)
        m_view->setBoxLook(m_background, m_cornerRadius);
}

void ProgressAlert::show(QWidget* over) {
    QWidget* window = over ? over->window() : DisplayHost::window();
    // A view on another window is deleted so that a new one is built on the new window; after the
    // delete the QPointer reads null.
    if (m_view && m_view->parentWidget() != window)
        delete m_view.data();
    if (window && !m_view) {
        m_view = new ProgressAlertView(window);
        m_view->setTitle(m_title);
        m_view->setProgress(m_progress);
        m_view->setBoxLook(m_background, m_cornerRadius);
        m_view->show();
    }
    if (m_view)
        m_view->bringToFront();
    m_shown = true;
    // Remembered so isShowing() can tell two cases apart: a window that closed and took its child
    // view with it, and an alert shown with no window at all.
    m_hadWindow = window != nullptr;
    // Removing before appending keeps one entry per alert and moves a re-shown alert to the newest
    // end.
    shownAlerts().removeOne(this);
    shownAlerts().append(this);
}

void ProgressAlert::hide() {
    delete m_view.data();
    m_shown = false;
    shownAlerts().removeOne(this);
}

bool ProgressAlert::isShowing() const {
    // A window that went away took the alert with it.
    return m_shown && (!m_hadWindow || m_view);
}

const ProgressAlertView* ProgressAlert::alertView() const {
    return m_view.data();
}

QWidget* ProgressAlert::hostWindow() const {
    return m_view ? m_view->parentWidget() : nullptr;
}

const ProgressAlert* ProgressAlert::visibleAlert() {
    const auto& alerts = shownAlerts();
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it)
        if ((*it)->isShowing())
            return *it;
    return nullptr;
}

} // namespace widgets
