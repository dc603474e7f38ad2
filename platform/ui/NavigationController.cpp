/*
 * Keeps a stack of entries, each pairing a guarded pointer to a screen with the unique_ptr for a
 * screen the stack owns. prune drops entries whose screen was deleted elsewhere, and the public
 * push and pop calls run it first. Only the top screen's view sits in the stacked content area:
 * showTop detaches the rest, then refreshBars points the bar and toolbar at the top screen. A push
 * or pop grabs a picture before changing the stack, begins appearance on both screens, shows the
 * new top, draws the transition, and ends appearance in the Animation::run callback, where popped
 * owned screens are also deleted. Before loadView, stack changes only record screens.
 */
#include "ui/NavigationController.h"

#include "foundation/Localized.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/TransitionOverlay.h"

#include <QVBoxLayout>

namespace ui {

// The bar and toolbar have no parent until loadView takes them into the view; the toolbar starts
// hidden, as m_toolbarHidden does.
NavigationController::NavigationController(QObject* parent)
    : ViewController(parent), m_bar(new NavigationBar), m_toolbar(new Toolbar) {
    m_bar->onBack = [this] { goBack(); };
    m_toolbar->hide();
}

NavigationController::NavigationController(ViewController* root, QObject* parent)
    : NavigationController(parent) {
    push(root, nullptr, false);
}

NavigationController::NavigationController(std::unique_ptr<ViewController> root, QObject* parent)
    : NavigationController(parent) {
    ViewController* raw = root.get();
    push(raw, std::move(root), false);
}

// Deletes the bar and toolbar through their QPointers, which are null when a parent already
// deleted them; before loadView they have no parent at all.
NavigationController::~NavigationController() {
    // Kept screens outlive the stack: give their views back before ours goes.
    for (Entry& entry : m_stack) {
        if (!entry.screen)
            continue;
        detachView(entry.screen);
        entry.screen->setParentViewController(nullptr);
        entry.screen->onToolbarItemsChanged = nullptr;
    }
    m_stack.clear();
    delete m_bar.data();
    delete m_toolbar.data();
}

// One static rule shared by every instance; it stays empty until the application sets it.
std::function<bool(const NavigationController&)>& NavigationController::shouldAutorotateRule() {
    static std::function<bool(const NavigationController&)> rule;
    return rule;
}

std::function<int(const NavigationController&)>& NavigationController::supportedOrientationsRule() {
    static std::function<int(const NavigationController&)> rule;
    return rule;
}

// Stacks the bar, the content area (stretch 1) and the toolbar top to bottom. Hidden flags set
// before the view existed are applied here.
void NavigationController::loadView() {
    auto* view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Color::groupedBackground());
    view->setPalette(palette);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar->setParent(view);
    layout->addWidget(m_bar);
    m_content = new QWidget(view);
    m_contentLayout = new QStackedLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content, 1);
    m_toolbar->setParent(view);
    layout->addWidget(m_toolbar);
    m_bar->setVisible(!m_barHidden);
    m_toolbar->setVisible(!m_toolbarHidden);
    setView(view);
    showTop();
}

void NavigationController::prune() {
    std::erase_if(m_stack, [](const Entry& e) { return !e.screen; });
}

QList<ViewController*> NavigationController::viewControllers() const {
    QList<ViewController*> out;
    for (const Entry& entry : m_stack)
        if (entry.screen)
            out.append(entry.screen.data());
    return out;
}

ViewController* NavigationController::topViewController() const {
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        if (it->screen)
            return it->screen;
    return nullptr;
}

ViewController* NavigationController::visibleViewController() const {
    ViewController* top = topViewController();
    if (presentedViewController())
        return presentedViewController();
    return top;
}

// Looks only at the first entry holding the screen; a screen not in the stack is not owned.
bool NavigationController::owns(const ViewController* screen) const {
    for (const Entry& entry : m_stack)
        if (entry.screen == screen)
            return entry.owned != nullptr;
    return false;
}

QList<ViewController*> NavigationController::shownChildren() const {
    ViewController* top = topViewController();
    return top ? QList<ViewController*>{top} : QList<ViewController*>{};
}

void NavigationController::pushViewController(ViewController* screen, bool animated) {
    push(screen, nullptr, animated);
}

void NavigationController::pushViewController(std::unique_ptr<ViewController> screen, bool animated) {
    ViewController* raw = screen.get();
    push(raw, std::move(screen), animated);
}

// Refuses null, itself, and any screen already held by a container or presented; such a call does
// nothing.
void NavigationController::push(ViewController* screen, std::unique_ptr<ViewController> owned,
                                bool animated) {
    prune();
    // A screen already in a container (this one included) cannot be pushed.
    if (!screen || screen == this || screen->parentViewController() || screen->presentingViewController())
        return;
    ViewController* previous = topViewController();
    // Clears any QObject parent so only the unique_ptr deletes the owned screen.
    if (owned)
        owned->setParent(nullptr);
    screen->setParentViewController(this);
    // Raw screen capture; popTo and the destructor clear this callback when the screen leaves the
    // stack.
    screen->onToolbarItemsChanged = [this, screen] {
        if (topViewController() == screen)
            refreshBars();
    };
    m_stack.push_back(Entry{screen, std::move(owned)});
    if (isViewLoaded())
        screen->view();
    // Off screen there is no appearance call and no animation; the view just shows the new top
    // once loaded.
    if (!isOnScreen()) {
        if (isViewLoaded())
            showTop();
        return;
    }
    // While we are still appearing, no picture is drawn and the new top's end is left to our own
    // did-appear.
    const bool stillAppearing = appearance() == Appearance::Appearing;
    const bool drawn = previous && !stillAppearing && TransitionOverlay::wanted(animated, view());
    // Grabbed before showTop so the picture holds the old top.
    const QPixmap before = drawn ? view()->grab() : QPixmap();
    if (previous)
        previous->beginAppearanceTransition(false, animated);
    screen->beginAppearanceTransition(true, animated);
    showTop();
    if (drawn)
        drawTransition(before, TransitionOverlay::Kind::PushForward);
    if (stillAppearing) {
        // Our own did-appear will finish the new top.
        if (previous)
            previous->endAppearanceTransition();
        return;
    }
    QPointer<ViewController> from = previous;
    QPointer<ViewController> to = screen;
    Animation::run(this, animated, {}, [from, to] {
        if (from)
            from->endAppearanceTransition();
        if (to)
            to->endAppearanceTransition();
    });
}

void NavigationController::goBack() {
    ViewController* top = topViewController();
    if (top && !top->navigationShouldPopOnBackButton())
        return;
    popViewControllerAnimated(true);
}

// The root is never popped: with fewer than two screens this returns nullptr. Example: a stack of
// 3 pops to keep 2 and returns the one popped screen.
ViewController* NavigationController::popViewControllerAnimated(bool animated) {
    prune();
    if (m_stack.size() < 2)
        return nullptr;
    const QList<ViewController*> popped = popTo(qsizetype(m_stack.size()) - 1, animated);
    return popped.isEmpty() ? nullptr : popped.last();
}

QList<ViewController*> NavigationController::popToRootViewControllerAnimated(bool animated) {
    prune();
    return popTo(1, animated);
}

// Keeps every screen up to and including `screen`. An unknown screen returns an empty list, and so
// does the top, since keep then equals the stack size and popTo refuses it.
QList<ViewController*> NavigationController::popToViewControllerAnimated(ViewController* screen,
                                                                         bool animated) {
    prune();
    for (size_t i = 0; i < m_stack.size(); ++i)
        if (m_stack[i].screen == screen)
            return popTo(qsizetype(i) + 1, animated);
    return {};
}

// keep must lie in 1..size-1, so the root stays and at least one screen leaves. popped comes back
// bottom to top because each is prepended. The released screens sit in a shared_ptr so the
// callback holds them until it runs.
QList<ViewController*> NavigationController::popTo(qsizetype keep, bool animated) {
    if (keep < 1 || keep >= qsizetype(m_stack.size()))
        return {};
    ViewController* leaving = topViewController();
    const bool drawn = isOnScreen() && TransitionOverlay::wanted(animated, view());
    const QPixmap before = drawn ? view()->grab() : QPixmap();
    QList<ViewController*> popped;
    auto released = std::make_shared<std::vector<std::unique_ptr<ViewController>>>();
    while (qsizetype(m_stack.size()) > keep) {
        Entry entry = std::move(m_stack.back());
        m_stack.pop_back();
        popped.prepend(entry.screen);
        detachView(entry.screen);
        entry.screen->setParentViewController(nullptr);
        entry.screen->onToolbarItemsChanged = nullptr;
        if (entry.owned)
            released->push_back(std::move(entry.owned));
    }
    ViewController* coming = topViewController();
    const bool visible = isOnScreen();
    if (visible) {
        // Neither pointer is null here: callers prune first and keep is at least 1 and below the
        // old size.
        leaving->beginAppearanceTransition(false, animated);
        coming->beginAppearanceTransition(true, animated);
    }
    showTop();
    if (drawn)
        drawTransition(before, TransitionOverlay::Kind::PushBack);
    QPointer<ViewController> from = leaving;
    QPointer<ViewController> to = coming;
    Animation::run(this, animated && visible, {}, [from, to, released, visible] {
        if (visible) {
            if (from)
                from->endAppearanceTransition();
            if (to)
                to->endAppearanceTransition();
        }
        // The popped screen may be running the very call that popped it.
        for (auto& owned : *released)
            owned.release()->deleteLater();
    });
    return popped;
}

// Deletes a running overlay first; its before picture came from the grab taken with it.
void NavigationController::drawTransition(const QPixmap& before, TransitionOverlay::Kind kind) {
    // A change during a running one starts from the picture shown now (grabbed with it).
    delete m_transition.data();
    // Called before the after picture is grabbed.
    TransitionOverlay::settleLayouts();
    QWidget* host = view();
    QPixmap after = host->grab();
    auto* overlay = new TransitionOverlay(kind, before, std::move(after), host);
    // The bars stay in place; their titles and items cross-fade.
    QList<QRect> fades;
    for (QWidget* bar : {static_cast<QWidget*>(m_bar.data()), static_cast<QWidget*>(m_toolbar.data())})
        if (bar && bar->isVisible())
            fades.append(bar->geometry());
    overlay->setFadeRects(fades);
    m_transition = overlay;
    overlay->start();
}

// Leaves alone any view not parented to our content, such as one already moved into another
// container.
void NavigationController::detachView(ViewController* screen) {
    if (!screen || !screen->isViewLoaded() || !m_contentLayout)
        return;
    QWidget* view = screen->view();
    if (view->parentWidget() != m_content)
        return;
    m_contentLayout->removeWidget(view);
    view->hide();
    view->setParent(nullptr);
}

// Does nothing until loadView has built the content layout.
void NavigationController::showTop() {
    if (!m_contentLayout)
        return;
    ViewController* top = topViewController();
    for (const Entry& entry : m_stack)
        if (entry.screen && entry.screen != top)
            detachView(entry.screen);
    if (top) {
        QWidget* view = top->view();
        if (view->parentWidget() != m_content)
            m_contentLayout->addWidget(view);
        m_contentLayout->setCurrentWidget(view);
        view->show();
    }
    refreshBars();
}

// Back title order: the lower screen's own back button title, else its title, else the localized
// "ui_back". Only an explicit back button title is kept when the title lacks room; the other two
// give way to "Back".
void NavigationController::refreshBars() {
    ViewController* top = topViewController();
    QString backTitle;
    bool givesWay = true;
    const QList<ViewController*> screens = viewControllers();
    if (screens.size() >= 2) {
        ViewController* below = screens[screens.size() - 2];
        backTitle = below->navigationItem().backButtonTitle();
        givesWay = backTitle.isEmpty();
        if (backTitle.isEmpty())
            backTitle = below->title();
        if (backTitle.isEmpty())
            backTitle = fnd::Localized::string(QStringLiteral("ui_back"));
    }
    m_bar->setItem(top ? &top->navigationItem() : nullptr, backTitle, givesWay);
    m_toolbar->setItems(top ? top->toolbarItems() : QList<BarButtonItem*>{});
}

// The animated flag is ignored. The bar shows only once the view is loaded; loadView applies the
// stored flag later.
void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    m_barHidden = hidden;
    m_bar->setVisible(!hidden && isViewLoaded());
}

void NavigationController::setToolbarHidden(bool hidden, bool) {
    m_toolbarHidden = hidden;
    m_toolbar->setVisible(!hidden && isViewLoaded());
}

// The application rule wins, then the top screen; an empty stack allows rotation.
bool NavigationController::shouldAutorotate() {
    if (const auto& rule = shouldAutorotateRule())
        return rule(*this);
    ViewController* top = topViewController();
    return top ? top->shouldAutorotate() : true;
}

int NavigationController::supportedInterfaceOrientations() {
    if (const auto& rule = supportedOrientationsRule())
        return rule(*this);
    ViewController* top = topViewController();
    return top ? top->supportedInterfaceOrientations() : fnd::kOrientationMaskAll;
}

bool NavigationController::shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) {
    ViewController* top = topViewController();
    return top ? top->shouldAutorotateToInterfaceOrientation(orientation) : true;
}

// Adds nothing to the base class.
void NavigationController::setEditingAnimated(bool editing, bool animated) {
    ViewController::setEditingAnimated(editing, animated);
}

} // namespace ui
