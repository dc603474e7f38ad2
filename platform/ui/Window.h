#pragma once
#include "foundation/Device.h"
#include "ui/Image.h"
#include "ui/StatusBar.h"
#include "ui/ViewController.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace ui {

// The device-sized window: status-bar strip, the root screen, modal layers above it and
// the overlays (alerts, sheets, popovers) above those.
class Window : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kRotationDuration = 0.3;

    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // The window screens present in and alerts show on: the last one made key.
    static Window* keyWindow();
    void makeKeyAndVisible();

    ViewController* rootViewController() const { return m_root; }
    void setRootViewController(ViewController* root);
    void setRootViewController(std::unique_ptr<ViewController> root);

    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden);
    bool isNetworkActivityIndicatorVisible() const {
        return m_statusBar->isNetworkActivityIndicatorVisible();
    }
    void setNetworkActivityIndicatorVisible(bool visible) {
        m_statusBar->setNetworkActivityIndicatorVisible(visible);
    }
    StatusBar* statusBar() const { return m_statusBar; }
    // A pattern drawn behind everything (tiled).
    void setBackgroundImage(const Image& image);

    // The area below the status strip, in window coordinates.
    QRect contentRect() const;

    // Rotation: asks the deciding container (the root, or the top full-screen modal) whether
    // it rotates and to which orientations, then tells the screens shown and swaps the bounds.
    bool rotateTo(fnd::Orientation orientation);
    bool rotate(bool clockwise);

    // Modal chain of the root, base first, and its top.
    QList<ViewController*> modalChain() const;
    ViewController* topPresentedViewController() const;
    // Presents above everything already shown; refused (false) when the screen, or one with
    // the same presentation key, is already in the chain.
    bool presentAboveAll(ViewController* screen, bool animated, std::function<void()> completion = {});
    bool presentAboveAll(std::unique_ptr<ViewController> screen, bool animated,
                         std::function<void()> completion = {});

    // The lock in the modal chain (ViewController::setLocksWindow), if any. While it is
    // shown the screens below it are disabled (no pointer, key or Tab reaches them), overlays
    // that are not its own wait hidden, and presentations and dismissals from below wait.
    ViewController* lockScreen() const;
    bool isLocked() const { return lockScreen() != nullptr; }
    // Whether input may reach `screen`: no lock is shown, or it is the lock or above it.
    bool canReach(ViewController* screen) const;
    // Whether `widget` belongs to the lock or to what stands above it (its layers, its own
    // overlays). Covers that hold input back from the window let such widgets through.
    bool standsAboveLock(const QWidget* widget) const;
    // Runs `fn` now when no lock is shown, else once it has gone; dropped when `owner` dies.
    void whenUnlocked(QObject* owner, std::function<void()> fn);
    // Answers every overlay on screen with its cancel choice and closes the application's
    // dialog windows (the print dialog), so nothing is left open below a lock.
    void cancelOverlays();

    // Escape: the topmost modal screen goes back one level in its own stack, or else its
    // closing bar item (Cancel, Done) is tapped. Nothing happens under an alert or for a
    // modal screen without a way out (the passcode lock). Answers whether anything happened.
    bool escape();

    // Overlays stay above the modal layers; they follow the window's size. Under a lock an
    // overlay that is not the lock's own is held hidden until the lock has gone.
    void addOverlay(QWidget* overlay);
    QList<QWidget*> overlays() const;
    bool isHeld(const QWidget* overlay) const;

    // Used by ViewController when presenting and dismissing.
    void addPresentationLayer(ViewController* screen);
    void removePresentationLayer(ViewController* screen);
    // Drawn motion of a presentation or dismissal that has already happened, from the
    // window's picture before it. A sheet's picture is taken before its layer goes.
    void drawPresentation(ViewController* screen, const QPixmap& before);
    QPixmap sheetPicture(ViewController* screen, QRect* where) const;
    void drawDismissal(const QPixmap& before, const QPixmap& sheet, const QRect& sheetRect);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void childEvent(QChildEvent* event) override;

  private:
    friend class ViewController;

    struct Layer {
        QPointer<ViewController> screen;
        QPointer<QWidget> widget;
        QPointer<QWidget> sheet;
    };

    void layoutChildren();
    void layoutLayer(const Layer& layer);
    void restack();
    void raiseOverlays();
    void placeRoot();
    bool canPresentAboveAll(ViewController* screen) const;
    const Layer* layerOf(const ViewController* screen) const;
    // An overlay raised by the lock or by what stands above it.
    bool isLocksOwn(const QWidget* overlay) const;
    // Disables what the lock covers and holds the overlays it must not show, or undoes that.
    void applyLock();
    // Runs the work that waited for the lock, once it has gone (after its dismissal).
    void runWhenUnlocked();

    struct Waiting {
        QPointer<QObject> owner;
        std::function<void()> fn;
    };

    QPointer<ViewController> m_root;
    std::unique_ptr<ViewController> m_ownedRoot;
    StatusBar* m_statusBar = nullptr;
    QWidget* m_rootHost = nullptr;
    QList<Layer> m_layers;
    QList<QPointer<QWidget>> m_overlays;
    QList<QPointer<QWidget>> m_held;
    QList<Waiting> m_whenUnlocked;
    QPointer<QWidget> m_focusBeforeLock;
    bool m_locked = false;
    QPointer<QWidget> m_transition;
    Image m_background;
    bool m_statusBarHidden = false;
};

} // namespace ui
