/*
 * Top-level window that hosts the root screen's view below a status bar, one layer widget per
 * presented screen in presentation order, and overlay widgets above them. ViewController adds and
 * removes layers as its modal chain changes, and each change reapplies the lock. While a lock
 * screen is in the chain, everything below it is disabled, overlays of screens it covers are
 * hidden into m_held, and closures queued with whenUnlocked wait until runWhenUnlocked. The window
 * also maps Escape to back or close and Ctrl+arrows to rotation, draws transitions from grabbed
 * pictures, and reports minimise, hide and show to the application. The first window built, or the
 * last one made key, is the key window.
 */
#include "ui/Window.h"

#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Color.h"
#include "ui/NavigationController.h"
#include "ui/Overlay.h"
#include "ui/TransitionOverlay.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <algorithm>

namespace ui {

namespace {
// A QPointer, so it reads null once that window is destroyed.
QPointer<Window> g_keyWindow;
// Largest sheet size, shrunk later to fit the content area less a margin.
constexpr QSize kFormSheet(540, 620);
const QColor kSheetDim(0, 0, 0, 110);
} // namespace

Window::Window(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Pagewick"));
    // The size follows the device bounds and is set again on every rotation.
    setFixedSize(fnd::Device::bounds());
    m_statusBar = new StatusBar(this);
    m_rootHost = new QWidget(this);
    auto* hostLayout = new QVBoxLayout(m_rootHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    auto* left = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left), this);
    connect(left, &QShortcut::activated, this, [this] { rotate(false); });
    auto* right = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right), this);
    connect(right, &QShortcut::activated, this, [this] { rotate(true); });
    // Later windows become key only through makeKeyAndVisible.
    if (!g_keyWindow)
        g_keyWindow = this;
    layoutChildren();
}

Window::~Window() {
    // Screens outlive the window unless it owns them: hand their views back first.
    for (const Layer& layer : m_layers)
        if (layer.screen && layer.screen->isViewLoaded())
            layer.screen->view()->setParent(nullptr);
    if (m_root && m_root->isViewLoaded())
        m_root->view()->setParent(nullptr);
    m_ownedRoot.reset();
    if (g_keyWindow == this)
        g_keyWindow = nullptr;
}

Window* Window::keyWindow() {
    return g_keyWindow;
}

void Window::makeKeyAndVisible() {
    g_keyWindow = this;
    show();
    // present skips appearance calls while nothing is on screen, so the chain's first appearance
    // is sent here; all begins precede all ends.
    if (m_root && m_root->visibleChain().isEmpty()) {
        const QList<ViewController*> shown = m_root->coveredChain();
        for (ViewController* vc : shown)
            vc->beginAppearanceTransition(true, false);
        for (ViewController* vc : shown)
            vc->endAppearanceTransition();
    }
    AlertView::showQueued();
}

void Window::setRootViewController(ViewController* root) {
    // Setting the same root again does nothing.
    if (m_root == root)
        return;
    if (m_root && m_root->isViewLoaded()) {
        // The old root is told it disappears, and its view is detached, not deleted.
        if (m_root->isOnScreen()) {
            m_root->beginAppearanceTransition(false, false);
            m_root->endAppearanceTransition();
        }
        m_root->view()->hide();
        m_root->view()->setParent(nullptr);
    }
    // This drops a root that was passed as a unique_ptr.
    m_ownedRoot.reset();
    m_root = root;
    placeRoot();
    if (m_root && isVisible()) {
        m_root->beginAppearanceTransition(true, false);
        m_root->endAppearanceTransition();
    }
}

void Window::setRootViewController(std::unique_ptr<ViewController> root) {
    ViewController* raw = root.get();
    // Detached from any QObject parent so that only m_ownedRoot deletes it.
    if (root)
        root->setParent(nullptr);
    setRootViewController(raw);
    // Stored after the raw overload, because that overload resets m_ownedRoot.
    m_ownedRoot = std::move(root);
}

void Window::placeRoot() {
    if (!m_root)
        return;
    // Loads the root's view if needed and puts it in the host's layout.
    QWidget* view = m_root->view();
    m_rootHost->layout()->addWidget(view);
    view->show();
}

void Window::setStatusBarHidden(bool hidden) {
    m_statusBarHidden = hidden;
    layoutChildren();
}

void Window::setBackgroundImage(const Image& image) {
    m_background = image;
    update();
}

QRect Window::contentRect() const {
    // Example: with the status bar shown, a height of 1024 gives a content area from y = kHeight
    // that is 1024 minus kHeight tall.
    const int top = m_statusBarHidden ? 0 : StatusBar::kHeight;
    return QRect(0, top, width(), height() - top);
}

void Window::layoutChildren() {
    m_statusBar->setVisible(!m_statusBarHidden);
    m_statusBar->setGeometry(0, 0, width(), StatusBar::kHeight);
    m_rootHost->setGeometry(contentRect());
    for (const Layer& layer : m_layers)
        layoutLayer(layer);
    for (const auto& overlay : m_overlays)
        if (overlay)
            overlay->setGeometry(contentRect());
}

void Window::layoutLayer(const Layer& layer) {
    if (!layer.widget)
        return;
    layer.widget->setGeometry(contentRect());
    if (!layer.sheet)
        return;
    // The layer widget sits at contentRect, so the sheet is centred in its coordinates. Example: a
    // 768x1004 content area keeps 540x620 at (114, 192); a 320x460 one shrinks it to 300x440.
    const QSize size = kFormSheet.boundedTo(contentRect().size() - QSize(20, 20));
    layer.sheet->setGeometry(
        QRect(QPoint((width() - size.width()) / 2, (contentRect().height() - size.height()) / 2), size));
}

void Window::restack() {
    // Under a lock only the lock and what stands above it go up: a busy cover over the covered
    // screens keeps its place there, below the lock, and is on top again once the lock has gone.
    const ViewController* lock = lockScreen();
    // Without a lock every layer is raised; with one, only the lock's layer and those after it are
    // raised, so their relative order stays.
    bool raise = lock == nullptr;
    for (const Layer& layer : m_layers) {
        raise = raise || layer.screen == lock;
        if (raise && layer.widget)
            layer.widget->raise();
    }
    raiseOverlays();
}

void Window::raiseOverlays() {
    // Overlays deleted elsewhere become null QPointers and are dropped.
    m_overlays.removeAll(nullptr);
    for (const auto& overlay : std::as_const(m_overlays))
        overlay->raise();
}

void Window::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // What places itself over the window while it is locked (a busy cover, a notice) goes
    // below the lock once it has done so.
    if (event->added() && m_locked && event->child()->isWidgetType())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_locked)
                    restack();
            },
            Qt::QueuedConnection);
}

bool Window::standsAboveLock(const QWidget* widget) const {
    const ViewController* lock = lockScreen();
    if (!lock || !widget)
        return false;
    // A widget counts if it is the part itself or lies inside it.
    const auto holds = [widget](const QWidget* part) {
        return part && (part == widget || part->isAncestorOf(widget));
    };
    bool above = false;
    // Layers from the lock's onwards stand above it; of the overlays, only shown, unheld ones of
    // reachable screens do.
    for (const Layer& layer : m_layers) {
        above = above || layer.screen == lock;
        if (above && holds(layer.widget))
            return true;
    }
    for (const auto& overlay : m_overlays)
        if (!isHeld(overlay) && isLocksOwn(overlay) && holds(overlay))
            return true;
    return false;
}

void Window::addPresentationLayer(ViewController* screen) {
    Layer layer;
    layer.screen = screen;
    auto* widget = new QWidget(this);
    QWidget* host = widget;
    // A form sheet gets a full dim backdrop with the sheet inside it; the screen's view goes into
    // the sheet.
    if (screen->effectivePresentationStyle() == ViewController::PresentationStyle::FormSheet) {
        widget->setAutoFillBackground(true);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, kSheetDim);
        widget->setPalette(palette);
        layer.sheet = new QWidget(widget);
        host = layer.sheet;
    }
    auto* hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(screen->view());
    screen->view()->show();
    layer.widget = widget;
    // Appended last, so layer order follows presentation order.
    m_layers.append(layer);
    layoutLayer(layer);
    widget->show();
    restack();
    applyLock();
}

void Window::removePresentationLayer(ViewController* screen) {
    // The view is detached, not deleted: it stays with its screen, and only the host widget goes.
    for (qsizetype i = 0; i < m_layers.size(); ++i) {
        if (m_layers[i].screen != screen)
            continue;
        if (screen->isViewLoaded()) {
            screen->view()->hide();
            screen->view()->setParent(nullptr);
        }
        delete m_layers[i].widget.data();
        m_layers.removeAt(i);
        applyLock();
        return;
    }
}

ViewController* Window::lockScreen() const {
    // The lowest lock in the chain, counted from the base.
    for (ViewController* vc : modalChain())
        if (vc->locksWindow())
            return vc;
    return nullptr;
}

bool Window::canReach(ViewController* screen) const {
    const QList<ViewController*> chain = modalChain();
    const auto lock =
        std::find_if(chain.begin(), chain.end(), [](ViewController* vc) { return vc->locksWindow(); });
    if (lock == chain.end())
        return true;
    // Reachable means the screen's container root sits at or above the lock. Example: in [A, L
    // lock, C], C passes, A fails, and a screen outside the chain gets index -1 and fails.
    return screen && chain.indexOf(screen->containerRoot()) >= lock - chain.begin();
}

bool Window::isLocksOwn(const QWidget* overlay) const {
    // Only Overlay widgets with a reachable owner screen belong to the lock; plain widgets never
    // do.
    const auto* own = qobject_cast<const Overlay*>(overlay);
    return own && own->ownerScreen() && canReach(own->ownerScreen());
}

bool Window::isHeld(const QWidget* overlay) const {
    for (const auto& held : m_held)
        if (held == overlay)
            return true;
    return false;
}

void Window::applyLock() {
    ViewController* lock = lockScreen();
    const bool locked = lock != nullptr;
    // The focus is saved only as the lock arrives, not on later reapplications.
    if (locked && !m_locked)
        m_focusBeforeLock = focusWidget();
    // Disabled containers take no click, key or Tab, and their shortcuts are off.
    m_rootHost->setEnabled(!locked);
    // Layers before the lock's are disabled; the lock's and all later ones stay enabled.
    bool covered = locked;
    for (const Layer& layer : m_layers) {
        if (layer.screen == lock)
            covered = false;
        if (layer.widget)
            layer.widget->setEnabled(!covered);
    }
    // Focus returns only if the saved widget still exists and can take it.
    if (!locked && m_locked && m_focusBeforeLock && m_focusBeforeLock->isEnabled() &&
        m_focusBeforeLock->isVisible())
        m_focusBeforeLock->setFocus(Qt::OtherFocusReason);
    m_locked = locked;
    m_overlays.removeAll(nullptr);
    m_held.removeAll(nullptr);
    for (const auto& overlay : std::as_const(m_overlays)) {
        // Only overlays this code hid go into m_held, and only those are shown again, so one
        // hidden by its own code stays hidden.
        const bool hold = locked && !isLocksOwn(overlay);
        if (hold && !overlay->isHidden() && !isHeld(overlay)) {
            m_held.append(overlay);
            overlay->hide();
        } else if (!hold && m_held.removeAll(overlay) > 0) {
            overlay->show();
        }
    }
    // Once the lock has gone the others keep their order: covers stay above the screens
    // they covered before the lock came.
    if (locked)
        restack();
    else
        raiseOverlays();
}

void Window::whenUnlocked(QObject* owner, std::function<void()> fn) {
    // Runs at once when not locked; otherwise queued in order with an owner whose deletion cancels
    // it.
    if (!isLocked()) {
        if (fn)
            fn();
        return;
    }
    m_whenUnlocked.append({owner, std::move(fn)});
}

void Window::runWhenUnlocked() {
    // In order; a lock that came back meanwhile keeps the rest waiting.
    while (!m_whenUnlocked.isEmpty() && !isLocked()) {
        const Waiting next = m_whenUnlocked.takeFirst();
        // A closure whose owner has been deleted is skipped.
        if (next.owner && next.fn)
            next.fn();
    }
}

void Window::cancelOverlays() {
    // Topmost first; an answer that raises another overlay gets that one answered too.
    QList<QPointer<QWidget>> answered;
    // At most 32 rounds, so answers that keep raising overlays cannot loop forever.
    for (int left = 32; left > 0; --left) {
        Overlay* top = nullptr;
        // The last match in list order is the one raised last, so it is the topmost one still
        // unanswered.
        for (const auto& overlay : std::as_const(m_overlays)) {
            auto* candidate = qobject_cast<Overlay*>(overlay.data());
            if (candidate && !candidate->isHidden() && !isHeld(candidate) && candidate->onCancel &&
                !answered.contains(overlay))
                top = candidate;
        }
        if (!top)
            break;
        answered.append(top);
        top->onCancel();
    }
    // Visible dialog top-level windows are closed afterwards.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->windowType() == Qt::Dialog)
            w->close();
}

const Window::Layer* Window::layerOf(const ViewController* screen) const {
    // The pointer points into m_layers and is only valid until that list changes.
    for (const Layer& layer : m_layers)
        if (layer.screen == screen)
            return &layer;
    return nullptr;
}

void Window::drawPresentation(ViewController* screen, const QPixmap& before) {
    const Layer* layer = layerOf(screen);
    if (!layer || !layer->widget)
        return;
    // Only one transition overlay runs at a time; layouts settle before the new look is grabbed.
    delete m_transition.data();
    TransitionOverlay::settleLayouts();
    TransitionOverlay* overlay = nullptr;
    if (layer->sheet) {
        QRect where;
        QPixmap sheet = sheetPicture(screen, &where);
        overlay = new TransitionOverlay(TransitionOverlay::Kind::SheetIn, before, QPixmap(), this);
        // A sheet moves in over the old picture with the dim colour; a full-screen layer slides up
        // from the old picture to the current grab, and the status bar strip fades.
        overlay->setSheet(std::move(sheet), where, contentRect(), kSheetDim);
    } else {
        overlay = new TransitionOverlay(TransitionOverlay::Kind::SlideUp, before, grab(), this);
        overlay->setMovingTop(contentRect().top());
        if (contentRect().top() > 0)
            overlay->setFadeRects({QRect(0, 0, width(), contentRect().top())});
    }
    m_transition = overlay;
    overlay->start();
}

QPixmap Window::sheetPicture(ViewController* screen, QRect* where) const {
    const Layer* layer = layerOf(screen);
    if (!layer || !layer->sheet || !layer->widget)
        return {};
    // The rectangle is given in window coordinates.
    if (where)
        *where = QRect(layer->widget->mapTo(this, layer->sheet->pos()), layer->sheet->size());
    return layer->sheet->grab();
}

void Window::drawDismissal(const QPixmap& before, const QPixmap& sheet, const QRect& sheetRect) {
    delete m_transition.data();
    TransitionOverlay::settleLayouts();
    TransitionOverlay* overlay = nullptr;
    // A sheet picture exists only when a single form sheet leaves; it then fades out over the
    // current look, and otherwise the old picture slides down.
    if (!sheet.isNull()) {
        overlay = new TransitionOverlay(TransitionOverlay::Kind::SheetOut, grab(), QPixmap(), this);
        overlay->setSheet(sheet, sheetRect, contentRect(), kSheetDim);
    } else {
        overlay = new TransitionOverlay(TransitionOverlay::Kind::SlideDown, before, grab(), this);
        overlay->setMovingTop(contentRect().top());
        if (contentRect().top() > 0)
            overlay->setFadeRects({QRect(0, 0, width(), contentRect().top())});
    }
    m_transition = overlay;
    overlay->start();
}

void Window::addOverlay(QWidget* overlay) {
    overlay->setParent(this);
    m_overlays.append(overlay);
    overlay->setGeometry(contentRect());
    // An overlay added during a lock that is not the lock's own is held without being shown;
    // applyLock shows it once the lock has gone.
    if (m_locked && !isLocksOwn(overlay))
        m_held.append(overlay);
    else
        overlay->show();
    restack();
}

QList<QWidget*> Window::overlays() const {
    QList<QWidget*> out;
    for (const auto& overlay : m_overlays)
        if (overlay && !overlay->isHidden())
            out.append(overlay.data());
    return out;
}

QList<ViewController*> Window::modalChain() const {
    return m_root ? m_root->modalChain() : QList<ViewController*>{};
}

ViewController* Window::topPresentedViewController() const {
    const QList<ViewController*> chain = modalChain();
    // Null when the chain holds only the root.
    return chain.size() > 1 ? chain.last() : nullptr;
}

bool Window::escape() {
    ViewController* top = topPresentedViewController();
    // Does nothing while an alert is visible or nothing is presented.
    if (!top || !AlertView::visibleAlerts().isEmpty())
        return false;
    ViewController* screen = top;
    if (auto* nav = qobject_cast<NavigationController*>(top)) {
        screen = nav->topViewController();
        if (!screen)
            return false;
        // A navigation stack with a back button goes back; otherwise the first enabled closing
        // button, left side before right, is tapped.
        if (nav->viewControllers().size() > 1 && !screen->navigationItem().hidesBackButton()) {
            nav->goBack();
            return true;
        }
    }
    const NavigationItem& item = screen->navigationItem();
    for (BarButtonItem* button : item.leftBarButtonItems() + item.rightBarButtonItems()) {
        if (button && button->closesScreen() && button->isEnabled()) {
            button->tap();
            return true;
        }
    }
    return false;
}

void Window::keyPressEvent(QKeyEvent* event) {
    // Only Escape without modifiers is taken, and only when escape() acts; otherwise the base
    // class handles the key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && escape()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Window::canPresentAboveAll(ViewController* screen) const {
    if (!m_root || !screen)
        return false;
    // Refuses a screen already in the chain or one sharing a non-empty key with a screen in it.
    for (ViewController* vc : modalChain()) {
        if (vc == screen)
            return false;
        if (!screen->presentationKey().isEmpty() && vc->presentationKey() == screen->presentationKey())
            return false;
    }
    return true;
}

bool Window::presentAboveAll(ViewController* screen, bool animated, std::function<void()> completion) {
    if (!canPresentAboveAll(screen))
        return false;
    // Only a lock goes above a lock; anything else waits until it has gone.
    if (isLocked() && !screen->locksWindow()) {
        whenUnlocked(this, [this, target = QPointer<ViewController>(screen), animated, completion] {
            if (target)
                presentAboveAll(target, animated, completion);
        });
        return true;
    }
    modalChain().last()->presentViewController(screen, animated, std::move(completion));
    return true;
}

bool Window::presentAboveAll(std::unique_ptr<ViewController> screen, bool animated,
                             std::function<void()> completion) {
    if (!canPresentAboveAll(screen.get()))
        return false;
    if (isLocked() && !screen->locksWindow()) {
        // The unique_ptr rides in a shared_ptr because the closure must be copyable; the closure
        // moves it out when it runs.
        auto held = std::make_shared<std::unique_ptr<ViewController>>(std::move(screen));
        whenUnlocked(this, [this, held, animated, completion] {
            presentAboveAll(std::move(*held), animated, completion);
        });
        return true;
    }
    modalChain().last()->presentViewController(std::move(screen), animated, std::move(completion));
    return true;
}

bool Window::rotate(bool clockwise) {
    // Clockwise order; stepping by 3 is one step back, so Portrait turned anticlockwise gives
    // LandscapeLeft. An unlisted orientation counts as index 0.
    static const fnd::Orientation order[] = {fnd::Orientation::Portrait, fnd::Orientation::LandscapeRight,
                                             fnd::Orientation::PortraitUpsideDown,
                                             fnd::Orientation::LandscapeLeft};
    int index = 0;
    for (int i = 0; i < 4; ++i)
        if (order[i] == fnd::Device::orientation())
            index = i;
    return rotateTo(order[(index + (clockwise ? 1 : 3)) % 4]);
}

bool Window::rotateTo(fnd::Orientation orientation) {
    const fnd::Orientation from = fnd::Device::orientation();
    if (!m_root || orientation == from)
        return false;
    // The deciding container: the top full-screen modal, else the root.
    ViewController* decider = m_root;
    QList<ViewController*> chain = modalChain();
    // Index 0 is never checked, so when no presented screen is full screen the root decides.
    for (qsizetype i = chain.size() - 1; i > 0; --i)
        if (chain[i]->effectivePresentationStyle() == ViewController::PresentationStyle::FullScreen) {
            decider = chain[i];
            break;
        }
    if (!decider->shouldAutorotate())
        return false;
    if (!(decider->supportedInterfaceOrientations() & fnd::Device::maskBit(orientation)))
        return false;
    // Only visible screens hear the rotation: the will-call before the orientation and size
    // change, the did-call after the new layout.
    const QList<ViewController*> shown = m_root->visibleChain();
    for (ViewController* vc : shown)
        vc->sendWillRotate(orientation, kRotationDuration);
    fnd::Device::setOrientation(orientation);
    setFixedSize(fnd::Device::bounds());
    layoutChildren();
    for (ViewController* vc : shown)
        vc->sendDidRotate(from);
    return true;
}

void Window::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void Window::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_background)
        painter.drawTiledPixmap(rect(), m_background.pixmap());
    else
        painter.fillRect(rect(), Color::groupedBackground());
}

void Window::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (Application* app = Application::shared()) {
        // Minimising sends the app to the background; any other window-state change brings it to
        // the foreground.
        if (windowState() & Qt::WindowMinimized)
            app->enterBackground();
        else
            app->enterForeground();
    }
}

void Window::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (Application* app = Application::shared())
        app->enterBackground();
}

void Window::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (Application* app = Application::shared())
        app->enterForeground();
}

} // namespace ui
