/*
 * Keeps a panel's title, centre and animation state apart from its drawn view, so they survive
 * moves between hosts. Each setter stores its value and forwards it only while a view exists.
 * addToView builds a fresh ActivityPanelView on the host and copies the stored state into it. A
 * process-wide list of live panels lets showingPanel find the one that has a view.
 */
#include "widgets/ActivityPanel.h"

#include "widgets/ActivityPanelView.h"

#include <QList>

namespace widgets {
namespace {
// Built on first use; the constructor and destructor keep it to live panels.
QList<ActivityPanel*>& livePanels() {
    static QList<ActivityPanel*> panels;
    return panels;
}
} // namespace

ActivityPanel::ActivityPanel(const QString& title) : m_title(title) {
    livePanels().append(this);
}

ActivityPanel::~ActivityPanel() {
    livePanels().removeOne(this);
    removeFromView();
}

void ActivityPanel::setTitle(const QString& title) {
    m_title = title;
    if (m_view)
        m_view->setTitle(title);
}

void ActivityPanel::setCenter(const QPointF& center) {
    m_center = center;
    if (m_view)
        m_view->setCenter(center);
}

void ActivityPanel::startAnimating() {
    m_animating = true;
    if (m_view)
        m_view->setAnimating(true);
}

void ActivityPanel::stopAnimating() {
    m_animating = false;
    if (m_view)
        m_view->setAnimating(false);
}

void ActivityPanel::addToView(QWidget* view) {
    if (!view)
        return;
    // Adding to the same host again only raises the existing view instead of rebuilding it.
    if (m_view && m_host == view) {
        m_view->bringToFront();
        return;
    }
    // The old view goes first, so a panel stands on one host at most.
    removeFromView();
    m_host = view;
    m_view = new ActivityPanelView(view);
    syncView();
    m_view->show();
    m_view->bringToFront();
}

void ActivityPanel::removeFromView() {
    // m_view is a QPointer, so it reads null here if the host already destroyed the view, and
    // deleting null does nothing.
    delete m_view.data();
    m_host = nullptr;
}

void ActivityPanel::syncView() {
    m_view->setTitle(m_title);
    m_view->setCenter(m_center);
    m_view->setAnimating(m_animating);
}

const ActivityPanelView* ActivityPanel::panelView() const {
    return m_view.data();
}

const ActivityPanel* ActivityPanel::showingPanel() {
    // Returns the first live panel in creation order that has a view.
    for (const ActivityPanel* panel : livePanels())
        if (panel->isShowing())
            return panel;
    return nullptr;
}

} // namespace widgets
