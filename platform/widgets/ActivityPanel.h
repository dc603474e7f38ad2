#pragma once
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace widgets {

class ActivityPanelView;

// The busy panel: a title, a spinner, and a cover that keeps the view it was
// added to from taking input while it is shown. One panel lives for the whole
// process and moves from view to view; when a view it sits on is destroyed the
// panel simply is no longer shown.
class ActivityPanel {
  public:
    explicit ActivityPanel(const QString& title = {});
    ~ActivityPanel();
    ActivityPanel(const ActivityPanel&) = delete;
    ActivityPanel& operator=(const ActivityPanel&) = delete;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // In the coordinates of the view the panel is added to. Without one, or when
    // it is that view's middle, the panel stays in the middle as the view resizes.
    void setCenter(const QPointF& center);
    std::optional<QPointF> center() const { return m_center; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    // Shows the panel over `view` (taking it off any view it was on before).
    void addToView(QWidget* view);
    void removeFromView();
    bool isShowing() const { return !m_view.isNull(); }
    QWidget* hostView() const { return isShowing() ? m_host.data() : nullptr; }

    // The drawn panel while shown (tests read its box and spinner).
    const ActivityPanelView* panelView() const;
    // The panel currently shown anywhere in the process, or none.
    static const ActivityPanel* showingPanel();

  private:
    void syncView();

    QString m_title;
    std::optional<QPointF> m_center;
    bool m_animating = false;
    QPointer<QWidget> m_host;
    QPointer<ActivityPanelView> m_view;
};

} // namespace widgets
