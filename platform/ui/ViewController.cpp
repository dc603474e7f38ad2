/*
 * Implements screens: a view made on first use, appearance and rotation calls that also reach each
 * shown child, and modal presentation as a chain linked through m_presenting and m_presented.
 * present and dismissFromChain relink the chain, compare the screens visible before and after it,
 * and pass the difference to transition. transition sends the will-calls at once and the did-calls
 * when the key window's animation ends. While a lock screen is presented, both wait through the
 * key window's whenUnlocked, and both ask the window to add or remove a presentation layer and
 * draw the change.
 */
#include "ui/ViewController.h"

#include "ui/Animation.h"
#include "ui/NavigationController.h"
#include "ui/TransitionOverlay.h"
#include "ui/Window.h"

#include <QPalette>

namespace ui {

ViewController::ViewController(QObject* parent) : QObject(parent) {}

// A screen still presented takes its layer off the key window first, so the window keeps no host
// of a destroyed screen.
ViewController::~ViewController() {
    if (m_presenting)
        if (Window* window = Window::keyWindow())
            window->removePresentationLayer(this);
    // The screen this one owns as its presentation goes before this screen's own view.
    m_ownedPresented.reset();
    // m_view is a QPointer, so a view deleted elsewhere gives null here and the delete does
    // nothing.
    delete m_view.data();
}

QWidget* ViewController::view() {
    // m_loading makes a view() call from inside loadView return null instead of recursing.
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        // A loadView override that never calls setView still leaves an empty widget, so the first
        // call returns a widget.
        if (!m_view)
            setView(new QWidget);
        m_loading = false;
        // viewDidLoad runs after m_loading is cleared, so it may call view() and get the loaded
        // widget.
        viewDidLoad();
    }
    return m_view;
}

void ViewController::loadView() {
    auto* view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
    setView(view);
}

void ViewController::setView(QWidget* view) {
    // Replacing the view deletes the old one; passing the current widget again keeps it.
    if (m_view && m_view != view)
        delete m_view.data();
    m_view = view;
}

QList<BarButtonItem*> ViewController::toolbarItems() const {
    QList<BarButtonItem*> out;
    // Items deleted since they were set have null QPointers and are left out.
    for (const auto& item : m_toolbarItems)
        if (item)
            out.append(item.data());
    return out;
}

// Null entries are dropped, unparented items become children of this screen, and the callback
// fires even when the list is unchanged; the animated flag is ignored.
void ViewController::setToolbarItems(const QList<BarButtonItem*>& items, bool) {
    m_toolbarItems.clear();
    for (BarButtonItem* item : items) {
        if (!item)
            continue;
        if (!item->parent())
            item->setParent(this);
        m_toolbarItems.append(item);
    }
    if (onToolbarItemsChanged)
        onToolbarItemsChanged();
}

NavigationController* ViewController::navigationController() const {
    // The walk starts at the parent, so a navigation controller never returns itself.
    for (ViewController* p = m_parent; p; p = p->m_parent)
        if (auto* nav = qobject_cast<NavigationController*>(p))
            return nav;
    return nullptr;
}

void ViewController::setEditingAnimated(bool editing, bool) {
    m_editing = editing;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation) {
    // Portrait-only screens accept only Portrait; every other screen accepts all four
    // orientations.
    return !m_portraitOnly || orientation == fnd::Orientation::Portrait;
}

bool ViewController::shouldAutorotate() {
    return true;
}

int ViewController::supportedInterfaceOrientations() {
    // A screen that answers orientation by orientation is heard here too.
    int mask = 0;
    // Each orientation is asked separately, so a subclass that only overrides
    // shouldAutorotateToInterfaceOrientation still gets a matching mask; a portrait-only screen
    // yields maskBit(Portrait) alone.
    for (const auto o : {fnd::Orientation::Portrait, fnd::Orientation::PortraitUpsideDown,
                         fnd::Orientation::LandscapeRight, fnd::Orientation::LandscapeLeft})
        if (shouldAutorotateToInterfaceOrientation(o))
            mask |= fnd::Device::maskBit(o);
    return mask;
}

ViewController::PresentationStyle ViewController::effectivePresentationStyle() const {
    // A form sheet is honoured only on a pad; elsewhere it counts as full screen for layout,
    // covering and rotation.
    if (m_presentationStyle == PresentationStyle::FormSheet && fnd::Device::isPad())
        return PresentationStyle::FormSheet;
    return PresentationStyle::FullScreen;
}

// Appearance ------------------------------------------------------------------------

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        // A screen already appearing or shown gets no second viewWillAppear, and its children are
        // not reached either.
        if (isOnScreen())
            return;
        m_appearance = Appearance::Appearing;
        // The view is loaded before viewWillAppear, so that callback can rely on it.
        view();
        viewWillAppear(animated);
    } else {
        if (!isOnScreen())
            return;
        m_appearance = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    // Children get the same call after this screen's own will-call.
    for (ViewController* child : shownChildren())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    // A screen with no transition under way changes nothing itself, but the call still reaches its
    // children; the did-calls are always given false.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(false);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(false);
    }
    for (ViewController* child : shownChildren())
        child->endAppearanceTransition();
}

void ViewController::sendWillRotate(fnd::Orientation to, double duration) {
    // The screen hears the rotation before its children do.
    willRotateToInterfaceOrientationDuration(to, duration);
    for (ViewController* child : shownChildren())
        child->sendWillRotate(to, duration);
}

void ViewController::sendDidRotate(fnd::Orientation from) {
    didRotateFromInterfaceOrientation(from);
    for (ViewController* child : shownChildren())
        child->sendDidRotate(from);
}

// Modal chain ------------------------------------------------------------------------

ViewController* ViewController::containerRoot() {
    ViewController* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root;
}

// Climbs through each presenting screen's container root down to the root of the chain.
ViewController* ViewController::chainBase() {
    ViewController* base = containerRoot();
    while (base->m_presenting)
        base = base->m_presenting->containerRoot();
    return base;
}

QList<ViewController*> ViewController::modalChain() {
    QList<ViewController*> chain;
    // Example: root A presents B, which presents C, gives [A, B, C] from any of the three.
    for (ViewController* vc = chainBase(); vc; vc = vc->m_presented)
        chain.append(vc);
    return chain;
}

QList<ViewController*> ViewController::visibleChain() {
    const QList<ViewController*> chain = modalChain();
    // An empty chain, or a top screen that has disappeared, means the chain is not on screen, so
    // nothing counts as visible.
    if (chain.isEmpty() || chain.last()->m_appearance == Appearance::Disappeared)
        return {};
    return coveredChain();
}

QList<ViewController*> ViewController::coveredChain() {
    const QList<ViewController*> chain = modalChain();
    QList<ViewController*> visible;
    // Walks down from the top and stops after the first full-screen screen above the base.
    // Example: [A, B full screen, C form sheet] gives [B, C]; [A, C form sheet] gives [A, C].
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        visible.prepend(chain[i]);
        if (i > 0 && chain[i]->effectivePresentationStyle() == PresentationStyle::FullScreen)
            break;
    }
    return visible;
}

void ViewController::transition(const QList<ViewController*>& before, const QList<ViewController*>& after,
                                bool animated, std::function<void()> completion) {
    QList<QPointer<ViewController>> leaving;
    QList<QPointer<ViewController>> entering;
    // Screens in both lists get no calls; only those that leave or enter change appearance.
    for (ViewController* vc : before)
        if (!after.contains(vc))
            leaving.append(vc);
    for (ViewController* vc : after)
        if (!before.contains(vc))
            entering.append(vc);
    // All leaving screens get their will-call before any entering screen does, and the ends follow
    // in the same order, matching the documented lifecycle order.
    for (const auto& vc : leaving)
        vc->beginAppearanceTransition(false, animated);
    for (const auto& vc : entering)
        if (vc)
            vc->beginAppearanceTransition(true, animated);
    Window* owner = Window::keyWindow();
    // Animates only when there is a key window to own the animation; QPointers skip screens
    // deleted before it ends.
    Animation::run(owner, animated && owner, {}, [leaving, entering, completion = std::move(completion)] {
        for (const auto& vc : leaving)
            if (vc)
                vc->endAppearanceTransition();
        for (const auto& vc : entering)
            if (vc)
                vc->endAppearanceTransition();
        if (completion)
            completion();
    });
}

void ViewController::presentViewController(ViewController* screen, bool animated,
                                           std::function<void()> completion) {
    // A raw pointer stays with its caller, so nothing is owned.
    present(screen, nullptr, animated, std::move(completion));
}

void ViewController::presentViewController(std::unique_ptr<ViewController> screen, bool animated,
                                           std::function<void()> completion) {
    // The pointer is taken before the move, because the unique_ptr is empty afterwards.
    ViewController* raw = screen.get();
    present(raw, std::move(screen), animated, std::move(completion));
}

void ViewController::present(ViewController* screen, std::unique_ptr<ViewController> owned, bool animated,
                             std::function<void()> completion) {
    // Rejects null, a screen already in this chain, a child of a container, and a screen presented
    // elsewhere.
    if (!screen || modalChain().contains(screen) || screen->m_parent || screen->m_presenting)
        return; // already shown somewhere: presenting it again would tear it out of place
    Window* window = Window::keyWindow();
    // What a screen below a lock presents waits until the lock has gone.
    if (window && !screen->locksWindow() && !window->canReach(this)) {
        // The owned screen goes into a shared_ptr so the copyable closure can carry it until the
        // lock has gone.
        auto held = std::make_shared<std::unique_ptr<ViewController>>(std::move(owned));
        window->whenUnlocked(this, [this, target = QPointer<ViewController>(screen), held, animated,
                                    completion = std::move(completion)]() mutable {
            if (target)
                present(target, std::move(*held), animated, std::move(completion));
        });
        return;
    }
    // The new screen goes on top of the chain, even when this screen is covered.
    ViewController* presenter = containerRoot();
    while (presenter->m_presented)
        presenter = presenter->m_presented;
    const QList<ViewController*> before = visibleChain();
    const bool drawn = !before.isEmpty() && TransitionOverlay::wanted(animated, window);
    // The window is grabbed before relinking, so the overlay can start from the old look.
    const QPixmap picture = drawn ? window->grab() : QPixmap();
    // Detached from its QObject parent so that only m_ownedPresented deletes it.
    if (owned)
        owned->setParent(nullptr);
    presenter->m_presented = screen;
    presenter->m_ownedPresented = std::move(owned);
    screen->m_presenting = presenter;
    screen->view();
    if (window)
        window->addPresentationLayer(screen);
    // If nothing was visible (the window not yet shown), no appearance calls go out;
    // makeKeyAndVisible sends them later.
    const QList<ViewController*> after = before.isEmpty() ? QList<ViewController*>{} : coveredChain();
    transition(before, after, animated, std::move(completion));
    if (drawn && window)
        window->drawPresentation(screen, picture);
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    ViewController* root = containerRoot();
    // The cut is what the container presents, else the container itself if it is presented, else
    // nothing, in which case only the completion runs.
    ViewController* cut = root->m_presented ? root->m_presented.data() : root->m_presenting ? root : nullptr;
    // A lock over a screen is not that screen's presentation: below it, the screen means itself.
    if (cut && cut->locksWindow() && cut != root)
        cut = root->m_presenting ? root : nullptr;
    if (!cut) {
        if (completion)
            completion();
        return;
    }
    Window* window = Window::keyWindow();
    // Nothing below a lock takes it away: such a dismissal waits until the lock has gone.
    bool takesLock = false;
    // The dismissal takes a lock if the cut or any screen above it locks the window.
    for (ViewController* vc = cut; vc; vc = vc->m_presented)
        takesLock = takesLock || vc->locksWindow();
    // Only a lock screen may dismiss a lock at once; the deferred call checks that the cut is
    // still presented.
    if (window && takesLock && !root->locksWindow()) {
        window->whenUnlocked(this, [cut = QPointer<ViewController>(cut), animated,
                                    completion = std::move(completion)]() mutable {
            if (cut && cut->m_presenting)
                cut->dismissFromChain(animated, std::move(completion));
        });
        return;
    }
    cut->dismissFromChain(animated, std::move(completion));
}

void ViewController::dismissFromChain(bool animated, std::function<void()> completion) {
    // Called only on a presented screen, so presenter is non-null here.
    ViewController* presenter = m_presenting;
    QList<ViewController*> removed;
    for (ViewController* vc = this; vc; vc = vc->m_presented)
        removed.append(vc);
    Window* window = Window::keyWindow();
    const QList<ViewController*> before = presenter->visibleChain();
    const bool drawn = !before.isEmpty() && TransitionOverlay::wanted(animated, window);
    const QPixmap picture = drawn ? window->grab() : QPixmap();
    // Unlink the whole chain above the presenter, collecting what it owned.
    std::vector<std::unique_ptr<ViewController>> released;
    // The presenter's owned slot holds this screen when it was presented as a unique_ptr.
    released.push_back(std::move(presenter->m_ownedPresented));
    presenter->m_presented = nullptr;
    for (ViewController* vc : removed) {
        vc->m_presenting = nullptr;
        vc->m_presented = nullptr;
        released.push_back(std::move(vc->m_ownedPresented));
    }
    // A single sheet fades out by itself; anything else slides down as one picture.
    QRect sheetRect;
    // The sheet is grabbed while its layer still exists.
    const QPixmap sheet =
        drawn && removed.size() == 1 ? window->sheetPicture(removed.first(), &sheetRect) : QPixmap();
    if (window)
        for (ViewController* vc : removed)
            window->removePresentationLayer(vc);
    const QList<ViewController*> after =
        before.isEmpty() ? QList<ViewController*>{} : presenter->coveredChain();
    // The owned screens live until the animation ends; deleteLater keeps them alive past a caller
    // that is one of them.
    auto keep = std::make_shared<std::vector<std::unique_ptr<ViewController>>>(std::move(released));
    transition(before, after, animated,
               [keep, window = QPointer<Window>(window), completion = std::move(completion)] {
                   // Owned screens go once the transition is over; the caller may be one of them.
                   for (auto& vc : *keep)
                       if (vc)
                           vc.release()->deleteLater();
                   if (completion)
                       completion();
                   // Runs what waited on a lock, since this dismissal may have removed it.
                   if (window)
                       window->runWhenUnlocked();
               });
    // Drawn after the layers have gone, so drawDismissal can grab the new look.
    if (drawn && window)
        window->drawDismissal(picture, sheet, sheetRect);
}

} // namespace ui
