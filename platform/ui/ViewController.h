#pragma once
#include "foundation/Device.h"
#include "ui/NavigationItem.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace ui {

class NavigationController;

// A screen. Its view is made on first display (never in the constructor) and kept;
// the lifecycle calls arrive in this order on every transition: will-disappear of the
// screen leaving, will-appear of the screen coming, then did-disappear, did-appear.
class ViewController : public QObject {
    Q_OBJECT
  public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    enum class PresentationStyle { FullScreen, FormSheet };

    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    // The screen's view, loaded (loadView, then viewDidLoad) on the first call.
    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }

    QString title() const { return m_navigationItem.title(); }
    void setTitle(const QString& title) { m_navigationItem.setTitle(title); }
    NavigationItem& navigationItem() { return m_navigationItem; }
    const NavigationItem& navigationItem() const { return m_navigationItem; }

    QList<BarButtonItem*> toolbarItems() const;
    void setToolbarItems(const QList<BarButtonItem*>& items, bool animated = false);

    ViewController* parentViewController() const { return m_parent; }
    NavigationController* navigationController() const;

    // Modal presentation. The screen is presented from the top of the modal chain of this
    // screen's container; a raw pointer is kept by its owner, a unique_ptr is owned until
    // dismissal. A form sheet (iPad only; full screen elsewhere) leaves the presenter shown.
    void presentViewController(ViewController* screen, bool animated, std::function<void()> completion = {});
    void presentViewController(std::unique_ptr<ViewController> screen, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this screen's container presents (the whole chain above it), or, when
    // it presents nothing, the container itself.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    ViewController* presentingViewController() const { return m_presenting; }
    ViewController* presentedViewController() const { return m_presented; }
    PresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(PresentationStyle style) { m_presentationStyle = style; }
    // The style in effect on this device.
    PresentationStyle effectivePresentationStyle() const;
    // Presentations with the same non-empty key are shown once (Window::presentAboveAll).
    QString presentationKey() const { return m_presentationKey; }
    void setPresentationKey(const QString& key) { m_presentationKey = key; }
    // A lock (the passcode screen): while it is presented the screens below it take no input,
    // what they present waits until it has gone, and nothing below it can dismiss it.
    bool locksWindow() const { return m_locksWindow; }
    void setLocksWindow(bool locks) { m_locksWindow = locks; }

    bool isEditing() const { return m_editing; }
    virtual void setEditingAnimated(bool editing, bool animated);

    // Rotation: the answers of this screen, and what it is told.
    bool isPortraitOnly() const { return m_portraitOnly; }
    void setPortraitOnly(bool portraitOnly) { m_portraitOnly = portraitOnly; }
    // What this screen asks of the stack it is in, for a container's rotation rule: none, the
    // whole stack kept in portrait (and still) while it is on it, or that on an iPad only.
    enum class StackRotation { Free, HoldsPortrait, HoldsPortraitOnPad };
    StackRotation stackRotation() const { return m_stackRotation; }
    void setStackRotation(StackRotation rotation) { m_stackRotation = rotation; }
    // On top of its stack, this screen turns with the device whatever the rotation lock says.
    bool turnsDespiteRotationLock() const { return m_turnsDespiteRotationLock; }
    void setTurnsDespiteRotationLock(bool turns) { m_turnsDespiteRotationLock = turns; }
    virtual bool shouldAutorotateToInterfaceOrientation(fnd::Orientation orientation);
    virtual bool shouldAutorotate();
    virtual int supportedInterfaceOrientations();
    virtual void willRotateToInterfaceOrientationDuration(fnd::Orientation, double) {}
    virtual void didRotateFromInterfaceOrientation(fnd::Orientation) {}
    static fnd::Orientation interfaceOrientation() { return fnd::Device::orientation(); }

    // Asked when the back button (or Escape) would take this screen off its stack; a screen
    // answering false stays, and may leave by itself later (after asking the user).
    virtual bool navigationShouldPopOnBackButton() { return true; }

    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}

    Appearance appearance() const { return m_appearance; }
    bool isOnScreen() const {
        return m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared;
    }

    // Driven by containers and the window; each call reaches the children shown too.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    void sendWillRotate(fnd::Orientation to, double duration);
    void sendDidRotate(fnd::Orientation from);
    // The child screens shown inside this one (a navigation stack: its top).
    virtual QList<ViewController*> shownChildren() const { return {}; }

    // The outermost container of this screen.
    ViewController* containerRoot();
    // The modal chain this screen belongs to, from its base upwards.
    QList<ViewController*> modalChain();
    // Screens of the chain that are on screen, base first (a full-screen one hides those below).
    QList<ViewController*> visibleChain();
    // The same, as it would be once the chain is on screen.
    QList<ViewController*> coveredChain();

    std::function<void()> onToolbarItemsChanged;

  protected:
    // Makes the view; the default is an empty white view. Overrides call setView.
    virtual void loadView();
    void setView(QWidget* view);
    void setParentViewController(ViewController* parent) { m_parent = parent; }

  private:
    friend class NavigationController;
    friend class Window;

    void present(ViewController* screen, std::unique_ptr<ViewController> owned, bool animated,
                 std::function<void()> completion);
    ViewController* chainBase();
    // Takes this presented screen, and what it presents, off the screen.
    void dismissFromChain(bool animated, std::function<void()> completion);
    static void transition(const QList<ViewController*>& before, const QList<ViewController*>& after,
                           bool animated, std::function<void()> completion);

    QPointer<QWidget> m_view;
    bool m_loading = false;
    NavigationItem m_navigationItem{this};
    QList<QPointer<BarButtonItem>> m_toolbarItems;
    QPointer<ViewController> m_parent;
    QPointer<ViewController> m_presenting;
    QPointer<ViewController> m_presented;
    std::unique_ptr<ViewController> m_ownedPresented;
    PresentationStyle m_presentationStyle = PresentationStyle::FullScreen;
    QString m_presentationKey;
    bool m_locksWindow = false;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_editing = false;
    bool m_portraitOnly = false;
    StackRotation m_stackRotation = StackRotation::Free;
    bool m_turnsDespiteRotationLock = false;
};

} // namespace ui
