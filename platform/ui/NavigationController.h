#pragma once
#include "ui/NavigationBar.h"
#include "ui/Toolbar.h"
#include "ui/TransitionOverlay.h"
#include "ui/ViewController.h"

#include <QStackedLayout>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

// A stack of screens with a navigation bar and an optional toolbar. A screen pushed as a
// raw pointer stays its opener's (and can be pushed again after it was popped); a screen
// pushed as a unique_ptr belongs to the stack and is deleted after it is popped.
class NavigationController : public ViewController {
    Q_OBJECT
  public:
    explicit NavigationController(QObject* parent = nullptr);
    explicit NavigationController(ViewController* root, QObject* parent = nullptr);
    explicit NavigationController(std::unique_ptr<ViewController> root, QObject* parent = nullptr);
    ~NavigationController() override;

    void pushViewController(ViewController* screen, bool animated);
    void pushViewController(std::unique_ptr<ViewController> screen, bool animated);
    // The popped screen; an owned one stays valid until the run loop turns.
    ViewController* popViewControllerAnimated(bool animated);
    // What the back button does: pops the top screen, unless it asks to stay.
    void goBack();
    QList<ViewController*> popToRootViewControllerAnimated(bool animated);
    QList<ViewController*> popToViewControllerAnimated(ViewController* screen, bool animated);

    QList<ViewController*> viewControllers() const;
    ViewController* topViewController() const;
    // The top screen, or what it presents.
    ViewController* visibleViewController() const;
    bool owns(const ViewController* screen) const;

    NavigationBar* navigationBar() const { return m_bar; }
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    Toolbar* toolbar() const { return m_toolbar; }
    bool isToolbarHidden() const { return m_toolbarHidden; }
    void setToolbarHidden(bool hidden, bool animated = false);

    // The rotation rule of every navigation controller, set by the application. Without a
    // rule the top screen answers.
    static std::function<bool(const NavigationController&)>& shouldAutorotateRule();
    static std::function<int(const NavigationController&)>& supportedOrientationsRule();
    bool shouldAutorotate() override;
    int supportedInterfaceOrientations() override;
    bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) override;
    void setEditingAnimated(bool editing, bool animated) override;

    QList<ViewController*> shownChildren() const override;

  protected:
    void loadView() override;

  private:
    struct Entry {
        QPointer<ViewController> screen;
        std::unique_ptr<ViewController> owned;
    };

    void push(ViewController* screen, std::unique_ptr<ViewController> owned, bool animated);
    QList<ViewController*> popTo(qsizetype keep, bool animated);
    void prune();
    void showTop();
    void refreshBars();
    void detachView(ViewController* screen);
    void drawTransition(const QPixmap& before, TransitionOverlay::Kind kind);

    std::vector<Entry> m_stack;
    QPointer<NavigationBar> m_bar;
    QPointer<Toolbar> m_toolbar;
    QPointer<QWidget> m_content;
    QStackedLayout* m_contentLayout = nullptr;
    QPointer<TransitionOverlay> m_transition;
    bool m_barHidden = false;
    bool m_toolbarHidden = true;
};

} // namespace ui
